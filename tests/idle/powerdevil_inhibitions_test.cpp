// KDE's inhibitions, from a stand-in PowerDevil policy agent on a private
// session bus: HasInhibition answered from the inhibitions it holds, changes
// announced as Plasma 5 does (InhibitionsChanged) or as Plasma 6 also does
// (PropertiesChanged of ActiveInhibitions).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bus_rig.h"
#include "idle/bus_calls.h"
#include "idle/powerdevil_inhibitions.h"
#include "stand_ins.h"

namespace {

using namespace bustest;

class PowerDevilTest : public testing::TestWithParam<EAgentAnnounces> {
 protected:
  void StartInhibitions() {
    FInhibitions.emplace(FLoop.Events(), FProgram.get(), [this] { ++FChanges; });
  }
  bool HeldOff() {
    return FLoop.RunUntil([&] { return FInhibitions->HoldsOff(); });
  }
  bool Free() {
    return FLoop.RunUntil([&] { return !FInhibitions->HoldsOff(); });
  }
  // Holds `types` and waits until the agent has been asked about them.
  void HoldAndWaitForTheQuestion(TStandInAgent& agent, std::uint32_t types) {
    const int answers = agent.Answers();
    agent.Hold(types);
    ASSERT_TRUE(FLoop.RunUntil([&] { return agent.Answers() > answers; }));
    agent.Flush(FLoop);
    FLoop.Settle(FProgram.get());
  }

  TBusDaemon FSessionBus;
  TLoop FLoop;
  idle::unique_bus FProgram = FLoop.Connect(FSessionBus.Address());
  std::optional<idle::TPowerDevilInhibitions> FInhibitions;
  int FChanges = 0;
};

INSTANTIATE_TEST_SUITE_P(Announcements, PowerDevilTest,
                         testing::Values(EAgentAnnounces::Signal, EAgentAnnounces::Property),
                         [](const auto& info) {
                           return info.param == EAgentAnnounces::Signal ? "InhibitionsChanged"
                                                                        : "PropertiesChanged";
                         });

TEST_P(PowerDevilTest, HoldsOffWhileTheScreenIsInhibited) {
  TStandInAgent agent(FLoop, FSessionBus.Address(), GetParam());
  StartInhibitions();
  FLoop.Settle(FProgram.get());
  EXPECT_FALSE(FInhibitions->HoldsOff());
  agent.Hold(ChangeScreenSettings);
  EXPECT_TRUE(HeldOff());
  agent.Hold(0);
  EXPECT_TRUE(Free());
  agent.Hold(ChangeScreenSettings | InterruptSession);
  EXPECT_TRUE(HeldOff());
  EXPECT_EQ(FChanges, 3);
}

// A lock against suspend only (a download, say) leaves the saver alone.
TEST_P(PowerDevilTest, ASuspendOnlyInhibitionHoldsNothingOff) {
  TStandInAgent agent(FLoop, FSessionBus.Address(), GetParam());
  StartInhibitions();
  HoldAndWaitForTheQuestion(agent, InterruptSession);
  EXPECT_EQ(agent.AskedTypes(), ChangeScreenSettings);
  EXPECT_FALSE(FInhibitions->HoldsOff());
  EXPECT_EQ(FChanges, 0);
}

TEST_P(PowerDevilTest, AnInhibitionOlderThanTheServiceHoldsOff) {
  TStandInAgent agent(FLoop, FSessionBus.Address(), GetParam(), ChangeScreenSettings);
  StartInhibitions();
  EXPECT_TRUE(HeldOff());
}

TEST_P(PowerDevilTest, AnAgentThatLeavesHoldsNothingAndOneStartedLaterIsAsked) {
  StartInhibitions();
  FLoop.Settle(FProgram.get());
  EXPECT_FALSE(FInhibitions->HoldsOff()) << "no agent yet";
  {
    TStandInAgent agent(FLoop, FSessionBus.Address(), GetParam(), ChangeScreenSettings);
    EXPECT_TRUE(HeldOff());
  }
  EXPECT_TRUE(Free());
}

}  // namespace
