// logind's idle lock, from a stand-in logind on a private system bus that
// publishes BlockInhibited as logind does: sending the new value, or (as
// logind marks the property) only naming it as changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "bus_rig.h"
#include "idle/bus_calls.h"
#include "idle/inhibit_what.h"
#include "idle/logind_idle_block.h"
#include "stand_ins.h"

namespace {

using namespace bustest;

class LogindTest : public testing::TestWithParam<ELogindAnnounces> {
 protected:
  void StartBlock() {
    FBlock.emplace(FLoop.Events(), FProgram.get(), [this] { ++FChanges; });
  }
  bool HeldOff() {
    return FLoop.RunUntil([&] { return FBlock->HoldsOff(); });
  }
  bool Free() {
    return FLoop.RunUntil([&] { return !FBlock->HoldsOff(); });
  }

  TBusDaemon FSystemBus;
  TLoop FLoop;
  idle::unique_bus FProgram = FLoop.Connect(FSystemBus.Address());
  std::optional<idle::TLogindIdleBlock> FBlock;
  int FChanges = 0;
};

INSTANTIATE_TEST_SUITE_P(Announcements, LogindTest,
                         testing::Values(ELogindAnnounces::Value, ELogindAnnounces::NameOnly),
                         [](const auto& info) {
                           return info.param == ELogindAnnounces::Value ? "Value" : "NameOnly";
                         });

TEST_P(LogindTest, HoldsOffWhileBlockInhibitedNamesIdle) {
  TStandInLogind logind(FLoop, FSystemBus.Address(), GetParam(), "");
  StartBlock();
  FLoop.Settle(FProgram.get());
  EXPECT_FALSE(FBlock->HoldsOff());
  struct TStep {
    const char* What;
    bool Holds;
  };
  // The expected values alternate, starting from false, so each step needs a real change to be
  // noticed and cannot pass on the state left by the one before.
  for (const TStep& step :
       {TStep{"sleep:idle", true}, TStep{"sleep", false},
        TStep{"handle-lid-switch:idle:shutdown", true},
        TStep{"shutdown:sleep:handle-power-key", false}, TStep{"idle", true}, TStep{"", false}}) {
    logind.Block(step.What);
    EXPECT_TRUE(FLoop.RunUntil([&] { return FBlock->HoldsOff() == step.Holds; }))
        << "BlockInhibited \"" << step.What << "\"";
  }
}

TEST_P(LogindTest, AnotherPropertysChangeKeepsTheLock) {
  TStandInLogind logind(FLoop, FSystemBus.Address(), GetParam(), "idle");
  StartBlock();
  ASSERT_TRUE(HeldOff());
  logind.IdleHintChanged();
  FLoop.Settle(FProgram.get());
  EXPECT_TRUE(FBlock->HoldsOff());
  // The one change is the lock found at the start; the other property's signal must neither drop
  // the lock nor count as a second change.
  EXPECT_EQ(FChanges, 1);
}

TEST_P(LogindTest, LogindLeavingEndsTheLockAndOneStartedLaterIsAsked) {
  StartBlock();
  FLoop.Settle(FProgram.get());
  EXPECT_FALSE(FBlock->HoldsOff()) << "no logind yet";
  {
    // Lives only inside these braces: it appears after the block was started, and its end is what
    // Free() waits for below.
    TStandInLogind logind(FLoop, FSystemBus.Address(), GetParam(), "sleep:idle");
    EXPECT_TRUE(HeldOff());
  }
  EXPECT_TRUE(Free());
}

// The value is a colon-separated list, so a plain substring search would wrongly accept
// "idler:sleep" and "sleep:notidle"; ":" has two empty entries and names nothing.
TEST(NamesIdleTest, OnlyTheWholeWordIdle) {
  EXPECT_TRUE(idle::NamesIdle("idle"));
  EXPECT_TRUE(idle::NamesIdle("sleep:idle"));
  EXPECT_TRUE(idle::NamesIdle("idle:sleep"));
  EXPECT_TRUE(idle::NamesIdle("shutdown:idle:sleep"));
  EXPECT_FALSE(idle::NamesIdle(""));
  EXPECT_FALSE(idle::NamesIdle("sleep:shutdown"));
  EXPECT_FALSE(idle::NamesIdle("idler:sleep"));
  EXPECT_FALSE(idle::NamesIdle("sleep:notidle"));
  EXPECT_FALSE(idle::NamesIdle(":"));
}

}  // namespace
