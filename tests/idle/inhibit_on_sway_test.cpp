// Every inhibitor through vimb --idle itself, on headless sway 1.7
// (org_kde_kwin_idle), with a private session bus and a private system bus
// the service is pointed at: a caller holding an org.freedesktop.ScreenSaver
// cookie on either path, a stand-in logind, a stand-in PowerDevil, and a
// window holding a Wayland idle inhibitor. Each holds the saver off while
// it lasts; once it goes, the saver shows after a further full timeout.
//
// Times come from the service's own lines, measured from moments before the
// key or the release, so a slow machine can only make them longer.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bus_rig.h"
#include "screensaver_caller.h"
#include "service_log.h"
#include "stand_ins.h"
#include "sway_rig.h"

namespace {

using namespace std::chrono_literals;
using idletest::Now;
using idletest::TLogLine;

constexpr double Timeout = 2;
constexpr const char* Name = "org.freedesktop.ScreenSaver";
constexpr const char* Interface = "org.freedesktop.ScreenSaver";

class InhibitOnSwayTest : public testing::Test {
 public:
  void StartService() {
    FService = FSway.Start({FSway.UserCopy(VIMB_PROGRAM), "--idle", "--timeout", "2"},
                           {"DBUS_SESSION_BUS_ADDRESS=" + FSessionBus.Address(),
                            "DBUS_SYSTEM_BUS_ADDRESS=" + FSystemBus.Address()});
    ASSERT_TRUE(Line("watching")) << FService->Stderr();
    // It serves org.freedesktop.ScreenSaver where nobody does.
    ASSERT_TRUE(FLoop.RunUntil([&] {
      return !bustest::NameOwner(FLoop, FCaller.get(), Name).empty();
    })) << FService->Stderr();
  }
  // The first of the service's lines containing `text` that comes at
  // `after` or later, waited for at most `timeout`. The loop runs
  // meanwhile: the stand-ins answer the service's questions.
  std::optional<TLogLine> LineAfter(const std::string& text, double after,
                                    std::chrono::milliseconds timeout = 20s) {
    return bustest::LineAfter(FLoop, *FService, text, after, timeout);
  }
  std::optional<TLogLine> Line(const std::string& text) { return LineAfter(text, 0); }
  // A key: a fresh idle stretch starts. The time just before it.
  double Key() {
    const double before = Now();
    FSway.Type({"a"});
    return before;
  }
  std::uint32_t Inhibit(sd_bus* caller, const char* path) {
    return bustest::CookieOf(bustest::Inhibit(FLoop, caller, path));
  }

  swaytest::TSway FSway{{.Outputs = 1, .XWayland = false}};
  bustest::TBusDaemon FSessionBus{static_cast<int>(swaytest::TestUser().Uid),
                                  static_cast<int>(swaytest::TestUser().Gid)};
  bustest::TBusDaemon FSystemBus{static_cast<int>(swaytest::TestUser().Uid),
                                 static_cast<int>(swaytest::TestUser().Gid)};
  bustest::TLoop FLoop;
  idle::unique_bus FCaller = FLoop.Connect(FSessionBus.Address());
  std::unique_ptr<swaytest::TUserProcess> FService;
};

struct TInhibitor {
  const char* Name;
  // Whether the service itself hears of it (and logs "held off"): the
  // Wayland inhibitor keeps sway's idle timer from firing at all.
  bool Heard;
  std::function<void(InhibitOnSwayTest&)> Take;
  std::function<void(InhibitOnSwayTest&)> Release;
};

class EachInhibitorTest : public InhibitOnSwayTest,
                          public testing::WithParamInterface<const TInhibitor*> {
 public:
  std::uint32_t FCookie = 0;
  idle::unique_bus FPlayer;
  std::optional<bustest::TStandInLogind> FLogind;
  std::optional<bustest::TStandInAgent> FAgent;
  std::unique_ptr<swaytest::TUserProcess> FWindow;
};

const TInhibitor ScreenSaverPaths[] = {
    {"ScreenSaverUnInhibit", true,
     [](InhibitOnSwayTest& t) {
       auto& test = static_cast<EachInhibitorTest&>(t);
       test.FCookie = test.Inhibit(test.FCaller.get(), "/ScreenSaver");
     },
     [](InhibitOnSwayTest& t) {
       auto& test = static_cast<EachInhibitorTest&>(t);
       EXPECT_TRUE(test.FLoop
                       .Call(test.FCaller.get(), Name, "/ScreenSaver", Interface, "UnInhibit", "u",
                             test.FCookie)
                       .Ok());
     }},
    {"OrgFreedesktopScreenSaverUnInhibit", true,
     [](InhibitOnSwayTest& t) {
       auto& test = static_cast<EachInhibitorTest&>(t);
       test.FCookie = test.Inhibit(test.FCaller.get(), "/org/freedesktop/ScreenSaver");
     },
     [](InhibitOnSwayTest& t) {
       auto& test = static_cast<EachInhibitorTest&>(t);
       EXPECT_TRUE(test.FLoop
                       .Call(test.FCaller.get(), Name, "/org/freedesktop/ScreenSaver", Interface,
                             "UnInhibit", "u", test.FCookie)
                       .Ok());
     }},
    {"ScreenSaverCallerLeaves", true,
     [](InhibitOnSwayTest& t) {
       auto& test = static_cast<EachInhibitorTest&>(t);
       test.FPlayer = test.FLoop.Connect(test.FSessionBus.Address());
       test.Inhibit(test.FPlayer.get(), "/ScreenSaver");
     },
     [](InhibitOnSwayTest& t) { static_cast<EachInhibitorTest&>(t).FPlayer.reset(); }},
    {"Logind", true,
     [](InhibitOnSwayTest& t) {
       auto& test = static_cast<EachInhibitorTest&>(t);
       test.FLogind.emplace(test.FLoop, test.FSystemBus.Address(),
                            bustest::ELogindAnnounces::NameOnly, "sleep");
       test.FLogind->Block("sleep:idle");
     },
     [](InhibitOnSwayTest& t) { static_cast<EachInhibitorTest&>(t).FLogind->Block("sleep"); }},
    {"PowerDevil", true,
     [](InhibitOnSwayTest& t) {
       auto& test = static_cast<EachInhibitorTest&>(t);
       test.FAgent.emplace(test.FLoop, test.FSessionBus.Address(),
                           bustest::EAgentAnnounces::Signal);
       test.FAgent->Hold(bustest::ChangeScreenSettings);
     },
     [](InhibitOnSwayTest& t) { static_cast<EachInhibitorTest&>(t).FAgent->Hold(0); }},
    {"WaylandIdleInhibitor", false,
     [](InhibitOnSwayTest& t) {
       auto& test = static_cast<EachInhibitorTest&>(t);
       test.FWindow = test.FSway.Start({test.FSway.UserCopy(VIMB_IDLE_INHIBIT_CLIENT)});
       const auto end = std::chrono::steady_clock::now() + 20s;
       while (test.FWindow->Stdout().find("shown") == std::string::npos &&
              std::chrono::steady_clock::now() < end) {
         std::this_thread::sleep_for(20ms);
       }
       ASSERT_NE(test.FWindow->Stdout().find("shown"), std::string::npos) << test.FWindow->Stderr();
     },
     [](InhibitOnSwayTest& t) {
       auto& test = static_cast<EachInhibitorTest&>(t);
       test.FWindow->Signal(SIGKILL);
       test.FWindow->WaitEnd(20s);
     }},
};

INSTANTIATE_TEST_SUITE_P(Inhibitors, EachInhibitorTest,
                         testing::Values(&ScreenSaverPaths[0], &ScreenSaverPaths[1],
                                         &ScreenSaverPaths[2], &ScreenSaverPaths[3],
                                         &ScreenSaverPaths[4], &ScreenSaverPaths[5]),
                         [](const auto& info) { return std::string(info.param->Name); });

TEST_P(EachInhibitorTest, HoldsTheSaverOffUntilItGoesThenAFullTimeout) {
  const TInhibitor& inhibitor = *GetParam();
  StartService();
  inhibitor.Take(*this);
  FLoop.Settle(FCaller.get());
  // An idle stretch with the inhibitor in place, from the key on.
  const double key = Key();
  if (inhibitor.Heard) {
    const auto heldOff = LineAfter("held off", key);
    ASSERT_TRUE(heldOff) << FService->Stderr();
    EXPECT_GE(heldOff->Time - key, Timeout);
  }
  // Two timeouts and more: still not shown.
  FLoop.RunFor(std::chrono::milliseconds(static_cast<int>((2 * Timeout + 0.5) * 1000)));
  EXPECT_FALSE(LineAfter("showing the saver", key, 0ms)) << FService->Stderr();

  const double released = Now();
  inhibitor.Release(*this);
  FLoop.Settle(FCaller.get());
  const auto shown = LineAfter("showing the saver", key);
  ASSERT_TRUE(shown) << FService->Stderr();
  EXPECT_GE(shown->Time - released, Timeout) << FService->Stderr();
  EXPECT_TRUE(FService->Running());
}

// A hold-off that comes while the saver shows does not end it.
TEST_F(InhibitOnSwayTest, AnInhibitWhileTheSaverShowsLeavesItThenHoldsOffTheNextStretch) {
  StartService();
  const auto shown = Line("showing the saver");
  ASSERT_TRUE(shown) << FService->Stderr();
  Inhibit(FCaller.get(), "/ScreenSaver");
  FLoop.RunFor(std::chrono::milliseconds(static_cast<int>(Timeout * 1000)));
  EXPECT_FALSE(idletest::Gone(idletest::SaverPid(*shown))) << FService->Stderr();
  EXPECT_EQ(idletest::CountLines(*FService, "the saver ended"), 0) << FService->Stderr();

  const double key = Key();
  ASSERT_TRUE(LineAfter("the saver ended", key)) << FService->Stderr();
  ASSERT_TRUE(LineAfter("held off", key)) << FService->Stderr();
  EXPECT_FALSE(LineAfter("showing the saver", key, 0ms)) << FService->Stderr();
}

// GetActive and ActiveChanged follow the saver; SimulateUserActivity ends
// it and the count starts again. Bad callers get errors; the service stays.
TEST_F(InhibitOnSwayTest, ActiveChangedGetActiveAndSimulateUserActivity) {
  StartService();
  const bustest::TActiveChangedWatch seen(FCaller.get(), "/ScreenSaver");
  auto active = [&] { return bustest::GetActive(FLoop, FCaller.get(), "/ScreenSaver"); };
  for (const char* types : {"", "u", "uu"}) {
    auto call = bustest::TLoop::NewCall(FCaller.get(), Name, "/ScreenSaver", Interface,
                                        types[0] == '\0' ? "Inhibit" : "UnInhibit");
    for (const char* type = types; *type != '\0'; ++type) {
      bustest::TLoop::Append(call.get(), "s", "x");
    }
    EXPECT_FALSE(FLoop.Call(FCaller.get(), call.get()).Error.empty()) << types;
  }
  EXPECT_FALSE(
      FLoop.Call(FCaller.get(), Name, "/ScreenSaver", Interface, "UnInhibit", "u", 99u).Ok());
  EXPECT_EQ(active(), 0);

  ASSERT_TRUE(Line("showing the saver")) << FService->Stderr();
  EXPECT_TRUE(FLoop.RunUntil([&] { return seen.Signals() >= 1; }));
  EXPECT_EQ(seen.Last(), 1);
  EXPECT_EQ(active(), 1);

  const double poked = Now();
  EXPECT_TRUE(
      FLoop.Call(FCaller.get(), Name, "/ScreenSaver", Interface, "SimulateUserActivity", "").Ok());
  ASSERT_TRUE(LineAfter("the saver ended", poked)) << FService->Stderr();
  EXPECT_TRUE(FLoop.RunUntil([&] { return seen.Signals() >= 2; }));
  EXPECT_EQ(seen.Last(), 0);
  EXPECT_EQ(active(), 0);
  // The run's second showing: the first may share the poke's millisecond,
  // so a line at or after the poke could still be the first.
  ASSERT_TRUE(FLoop.RunUntil(
      [&] { return idletest::CountLines(*FService, "showing the saver") >= 2; }, 20s))
      << FService->Stderr();
  const auto again = idletest::WaitForLine(*FService, "showing the saver", 0ms, 2);
  ASSERT_TRUE(again) << FService->Stderr();
  EXPECT_GE(again->Time - poked, Timeout) << FService->Stderr();
  EXPECT_TRUE(FService->Running());
}

// Where the desktop serves org.freedesktop.ScreenSaver, started first, the
// service leaves it alone: its inhibits are the desktop's business. Once it
// leaves the bus, the service takes the name.
TEST_F(InhibitOnSwayTest, ADesktopsOwnServiceIsLeftAloneAndItsNameTakenWhenItLeaves) {
  auto desktop = FLoop.Connect(FSessionBus.Address());
  ASSERT_GE(sd_bus_request_name(desktop.get(), Name, SD_BUS_NAME_ALLOW_REPLACEMENT), 0);
  const char* unique = nullptr;
  sd_bus_get_unique_name(desktop.get(), &unique);
  const std::string desktopName = unique;  // outlives the connection
  StartService();
  EXPECT_EQ(bustest::NameOwner(FLoop, FCaller.get(), Name), desktopName);
  // Inhibit goes to the desktop's service (here one that serves nothing):
  // the saver shows after the timeout.
  EXPECT_FALSE(
      FLoop.Call(FCaller.get(), Name, "/ScreenSaver", Interface, "Inhibit", "ss", "player", "film")
          .Ok());
  const double key = Key();
  ASSERT_TRUE(LineAfter("showing the saver", key)) << FService->Stderr();
  EXPECT_EQ(bustest::NameOwner(FLoop, FCaller.get(), Name), desktopName);

  desktop.reset();
  ASSERT_TRUE(FLoop.RunUntil([&] {
    const std::string owner = bustest::NameOwner(FLoop, FCaller.get(), Name);
    return !owner.empty() && owner != desktopName;
  })) << FService->Stderr();
  Inhibit(FCaller.get(), "/ScreenSaver");
  const double second = Key();
  ASSERT_TRUE(LineAfter("held off", second)) << FService->Stderr();
  EXPECT_FALSE(LineAfter("showing the saver", second, 0ms)) << FService->Stderr();
}

}  // namespace
