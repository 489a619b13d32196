// logind's sleep delay, from a stand-in logind on a private system bus that
// hands out each delay lock as a pipe and sees it given back when the
// pipe's other end is closed everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "bus_rig.h"
#include "idle/sleep_delay.h"
#include "stand_ins.h"

namespace {

using namespace bustest;

class SleepDelayTest : public testing::Test {
 protected:
  void StartDelay() {
    FDelay.emplace(FLoop.Events(), FProgram.get(), [this] { ++FBeforeSleep; });
  }
  bool Inhibits(std::size_t count) {
    return FLoop.RunUntil([&] { return FLogind && FLogind->Inhibitors().size() == count; });
  }
  // Whether the last delay lock is held once the program has its answer.
  bool LastHeld() {
    FLoop.Settle(FProgram.get());
    return FLogind->Inhibitors().back().Held();
  }

  TBusDaemon FSystemBus;
  TLoop FLoop;
  idle::unique_bus FProgram = FLoop.Connect(FSystemBus.Address());
  std::optional<TStandInLogind> FLogind;
  std::optional<idle::TSleepDelay> FDelay;
  int FBeforeSleep = 0;
};

TEST_F(SleepDelayTest, HeldUntilReleasedBeforeSleepAndTakenAgainOnResume) {
  FLogind.emplace(FLoop, FSystemBus.Address(), ELogindAnnounces::Value, "");
  StartDelay();
  ASSERT_TRUE(Inhibits(1));
  const TStandInInhibitor& first = FLogind->Inhibitors()[0];
  EXPECT_EQ(first.What, "sleep");
  EXPECT_EQ(first.Who, "Vimb");
  EXPECT_EQ(first.Why, "locking the screen before sleep");
  EXPECT_EQ(first.Mode, "delay");
  EXPECT_TRUE(LastHeld());

  FLogind->PrepareForSleep(true);
  ASSERT_TRUE(FLoop.RunUntil([&] { return FBeforeSleep == 1; }));
  EXPECT_TRUE(FLogind->Inhibitors()[0].Held()) << "held until released";
  FDelay->Release();
  EXPECT_FALSE(FLogind->Inhibitors()[0].Held());

  FLogind->PrepareForSleep(false);
  ASSERT_TRUE(Inhibits(2));
  EXPECT_EQ(FLogind->Inhibitors()[1].Mode, "delay");
  EXPECT_TRUE(LastHeld());
  // A resume while it still holds one takes no second.
  FLogind->PrepareForSleep(false);
  FLogind->Flush(FLoop);
  FLoop.Settle(FProgram.get());
  EXPECT_EQ(FLogind->Inhibitors().size(), 2u);
  EXPECT_EQ(FBeforeSleep, 1);
}

// Without logind at the start it says so once, and takes the delay from
// a logind that comes later; one that leaves takes its locks with it.
TEST_F(SleepDelayTest, TakenFromALogindThatComesLater) {
  testing::internal::CaptureStderr();
  StartDelay();
  FLoop.Settle(FProgram.get());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("logind gives no sleep delay"), std::string::npos) << said;
  FLogind.emplace(FLoop, FSystemBus.Address(), ELogindAnnounces::Value, "");
  ASSERT_TRUE(Inhibits(1));
  EXPECT_TRUE(LastHeld());
}

TEST(SleepDelayWithoutSystemBusTest, OneLine) {
  TLoop loop;
  testing::internal::CaptureStderr();
  int beforeSleep = 0;
  const idle::TSleepDelay delay(loop.Events(), nullptr, [&] { ++beforeSleep; });
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("vimb: ", 0), 0u) << said;
  EXPECT_NE(said.find("no system bus"), std::string::npos) << said;
}

}  // namespace
