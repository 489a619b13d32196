// Every inhibitor together, as the idle service holds them: a private
// session bus and a private system bus, a caller, a stand-in PowerDevil and
// a stand-in logind. Any one of them alone holds the saver off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "bus_rig.h"
#include "idle/hold_offs.h"
#include "stand_ins.h"

namespace {

using namespace bustest;

// FInhibitors comes last because it takes the loop and both connections and its callback writes
// FChanges; being last, it is also destroyed first, while these still exist.
class InhibitorsTest : public testing::Test {
 protected:
  TBusDaemon FSessionBus;
  TBusDaemon FSystemBus;
  TLoop FLoop;
  idle::unique_bus FSession = FLoop.Connect(FSessionBus.Address());
  idle::unique_bus FSystem = FLoop.Connect(FSystemBus.Address());
  idle::unique_bus FCaller = FLoop.Connect(FSessionBus.Address());
  TStandInAgent FAgent{FLoop, FSessionBus.Address(), EAgentAnnounces::Signal};
  TStandInLogind FLogind{FLoop, FSystemBus.Address(), ELogindAnnounces::NameOnly, ""};
  int FChanges = 0;
  idle::THoldOffs FInhibitors{
      {FLoop.Events(), FSession.get(), FSystem.get()}, [this] { ++FChanges; }, [] {}};

  // Returns whether the expected state was reached, not the state itself: HoldsOff(false) is true
  // once nothing holds the saver off.
  bool HoldsOff(bool expected) {
    return FLoop.RunUntil([&] { return FInhibitors.AnyHoldsOff() == expected; });
  }
};

TEST_F(InhibitorsTest, AnyOneHoldsOff) {
  struct TInhibitor {
    const char* Name;
    std::function<void()> Take;
    std::function<void()> Release;
  };
  // Written by the first Take and read by its Release through the reference captures, so the two
  // must run in that order.
  std::uint32_t cookie = 0;
  const TInhibitor inhibitors[] = {
      {"org.freedesktop.ScreenSaver",
       [&] {
         const TReply reply =
             FLoop.Call(FCaller.get(), "org.freedesktop.ScreenSaver", "/ScreenSaver",
                        "org.freedesktop.ScreenSaver", "Inhibit", "ss", "player", "a film");
         // A failed ASSERT returns from this lambda only; the loop below goes on and reports the
         // entry by name.
         ASSERT_TRUE(reply.Ok()) << reply.Error;
         sd_bus_message_read(reply.Message.get(), "u", &cookie);
       },
       [&] {
         EXPECT_TRUE(FLoop
                         .Call(FCaller.get(), "org.freedesktop.ScreenSaver", "/ScreenSaver",
                               "org.freedesktop.ScreenSaver", "UnInhibit", "u", cookie)
                         .Ok());
       }},
      {"PowerDevil", [&] { FAgent.Hold(ChangeScreenSettings); }, [&] { FAgent.Hold(0); }},
      {"logind", [&] { FLogind.Block("sleep:idle"); }, [&] { FLogind.Block("sleep"); }},
  };
  // Both connections are settled first, so that traffic from start-up is not counted among the
  // first round's changes.
  FLoop.Settle(FSession.get());
  FLoop.Settle(FSystem.get());
  ASSERT_FALSE(FInhibitors.AnyHoldsOff());
  for (const TInhibitor& inhibitor : inhibitors) {
    const int changes = FChanges;
    inhibitor.Take();
    EXPECT_TRUE(HoldsOff(true)) << inhibitor.Name;
    inhibitor.Release();
    EXPECT_TRUE(HoldsOff(false)) << inhibitor.Name;
    // One change for the hold and one for the release, so a repeated notification fails: from 0
    // the count goes to 2, 4 and 6 over the three entries.
    EXPECT_EQ(FChanges, changes + 2) << inhibitor.Name;
  }
}

TEST_F(InhibitorsTest, HeldOffUntilTheLastGoes) {
  FAgent.Hold(ChangeScreenSettings);
  FLogind.Block("idle");
  ASSERT_TRUE(HoldsOff(true));
  FAgent.Hold(0);
  // The state is already true through logind, so HoldsOff(true) could return before the agent's
  // release arrives; settling gives that release time to be handled.
  FLoop.Settle(FSession.get());
  EXPECT_TRUE(FInhibitors.AnyHoldsOff());
  FLogind.Block("");
  EXPECT_TRUE(HoldsOff(false));
}

// Without a system bus, logind's lock is done without, one line says so,
// and the session's inhibitors still hold the saver off.
TEST(InhibitorsWithoutSystemBusTest, OneLineAndTheSessionsOwnStillHoldOff) {
  TBusDaemon sessionBus;
  TLoop loop;
  auto session = loop.Connect(sessionBus.Address());
  auto caller = loop.Connect(sessionBus.Address());
  // Captured around the constructor alone, so the line has to be written during construction.
  testing::internal::CaptureStderr();
  idle::THoldOffs inhibitors(
      {loop.Events(), session.get(), nullptr}, [] {}, [] {});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(said.rfind("vimb: ", 0), 0u) << said;
  EXPECT_NE(said.find("systemd-inhibit --what=idle"), std::string::npos) << said;
  const TReply reply =
      loop.Call(caller.get(), "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                "org.freedesktop.ScreenSaver", "Inhibit", "ss", "player", "a film");
  ASSERT_TRUE(reply.Ok()) << reply.Error;
  EXPECT_TRUE(loop.RunUntil([&] { return inhibitors.AnyHoldsOff(); }));
}

}  // namespace
