// KDE's inhibitions, from a stand-in PowerDevil policy agent on a private
// session bus: HasInhibition answered from the inhibitions it holds, changes
// announced as Plasma 5 does (InhibitionsChanged) or as Plasma 6 also does
// (PropertiesChanged of ActiveInhibitions).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bus_rig.h"
#include "idle/bus_error.h"
#include "idle/powerdevil_inhibitions.h"

namespace {

using namespace bustest;

constexpr const char* Agent = "org.kde.Solid.PowerManagement.PolicyAgent";
constexpr const char* AgentPath = "/org/kde/Solid/PowerManagement/PolicyAgent";
constexpr const char* AgentInterface = "org.kde.Solid.PowerManagement.PolicyAgent";
// PolicyAgent::RequiredPolicy
constexpr std::uint32_t InterruptSession = 1;
constexpr std::uint32_t ChangeScreenSettings = 4;

enum class EAnnounce { Signal, Property };

class TStandInAgent {
 public:
  TStandInAgent(TLoop& loop, const std::string& address, EAnnounce announce,
                std::uint32_t types = 0)
      : FBus(loop.Connect(address)), FAnnounce(announce), FTypes(types) {
    sd_bus_slot* slot = nullptr;
    idle::CheckBus(
        sd_bus_add_object_vtable(FBus.get(), &slot, AgentPath, AgentInterface, Vtable(), this),
        "serving the policy agent");
    FObject.reset(slot);
    idle::CheckBus(sd_bus_request_name(FBus.get(), Agent, 0), "owning the agent's name");
  }
  // The inhibitions now held are of `types` (RequiredPolicy bits, or-ed).
  void Hold(std::uint32_t types) {
    FTypes = types;
    if (FAnnounce == EAnnounce::Signal) {
      idle::CheckBus(sd_bus_emit_signal(FBus.get(), AgentPath, AgentInterface, "InhibitionsChanged",
                                        "a{ss}as", 1, "player", "a film", 0),
                     "announcing the inhibitions");
    } else {
      idle::CheckBus(sd_bus_emit_properties_changed(FBus.get(), AgentPath, AgentInterface,
                                                    "ActiveInhibitions", nullptr),
                     "announcing the inhibitions");
    }
  }
  int Answers() const { return FAnswers; }

 private:
  static const sd_bus_vtable* Vtable() {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("HasInhibition", "u", "b", OnHasInhibition, 0),
        SD_BUS_PROPERTY("ActiveInhibitions", "a(ssssu)", OnActiveInhibitions, 0,
                        SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_SIGNAL("InhibitionsChanged", "a{ss}as", 0),
        SD_BUS_VTABLE_END,
    };
    return vtable;
  }
  static int OnHasInhibition(sd_bus_message* call, void* self, sd_bus_error*) {
    auto& agent = *static_cast<TStandInAgent*>(self);
    std::uint32_t types = 0;
    if (const int r = sd_bus_message_read(call, "u", &types); r < 0) {
      return r;
    }
    ++agent.FAnswers;
    return sd_bus_reply_method_return(call, "b", (agent.FTypes & types) != 0 ? 1 : 0);
  }
  static int OnActiveInhibitions(sd_bus*, const char*, const char*, const char*,
                                 sd_bus_message* reply, void* self, sd_bus_error*) {
    auto& agent = *static_cast<TStandInAgent*>(self);
    if (agent.FTypes == 0) {
      return sd_bus_message_append(reply, "a(ssssu)", 0);
    }
    return sd_bus_message_append(reply, "a(ssssu)", 1, "idle", "player", "a film", "block", 3u);
  }

  idle::unique_bus FBus;
  idle::unique_bus_slot FObject;
  EAnnounce FAnnounce;
  std::uint32_t FTypes;
  int FAnswers = 0;
};

class PowerDevilTest : public testing::TestWithParam<EAnnounce> {
 protected:
  void StartInhibitions() {
    FInhibitions.emplace(FProgram.get(), [this] { ++FChanges; });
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
    FLoop.Settle(FProgram.get());
  }

  TBusDaemon FSessionBus;
  TLoop FLoop;
  idle::unique_bus FProgram = FLoop.Connect(FSessionBus.Address());
  std::optional<idle::TPowerDevilInhibitions> FInhibitions;
  int FChanges = 0;
};

INSTANTIATE_TEST_SUITE_P(Announcements, PowerDevilTest,
                         testing::Values(EAnnounce::Signal, EAnnounce::Property),
                         [](const auto& info) {
                           return info.param == EAnnounce::Signal ? "InhibitionsChanged"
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
  EXPECT_FALSE(FInhibitions->HoldsOff());
  EXPECT_EQ(FChanges, 0);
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
