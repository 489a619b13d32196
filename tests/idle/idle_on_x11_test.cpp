// vimb --idle on X11 (a private Xvfb, MIT-SCREEN-SAVER), its life as a
// service (one per session, signals, its configuration file) and the
// desktop's lock signals on private D-Bus buses. Times come from the
// service's own lines against moments the test took before it acted, so a
// slow machine can only make them longer.
// gtest first: Xlib's None macro would break its headers.
#include <gtest/gtest.h>
//
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "idle_session.h"
#include "service_log.h"

namespace {

using namespace std::chrono_literals;
using idletest::Gone;
using idletest::Now;
using idletest::SaverPid;
using idletest::TIdleSession;
using idletest::WaitForLine;
using idletest::WaitGone;

// In seconds, and the same value as the "2" in Idle2: the tests start the service with one and
// check times against the other, so change them together.
constexpr double Timeout = 2;
const std::vector<std::string> Idle2 = {"--idle", "--timeout", "2"};

// The saver's command line, once it runs vimb --fullscreen (its process
// shows the service's own until the exec, which a busy machine delays).
std::string CommandLine(int pid) {
  // Polls every 20 ms for at most 10 s. On a timeout the last text read is returned, so the
  // caller's search for its options fails instead of the test hanging.
  const auto end = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // /proc separates the arguments with null bytes. As spaces they let a caller search for two
    // neighbouring arguments at once, such as "--fullscreen --bits".
    for (char& c : text) {
      c = c == '\0' ? ' ' : c;
    }
    if (text.find("--fullscreen") != std::string::npos || std::chrono::steady_clock::now() > end) {
      return text;
    }
    std::this_thread::sleep_for(20ms);
  }
}

// The four values XGetScreenSaver reports, compared field by field, so one == shows whether a
// setting changed.
struct TServerSaver {
  int Timeout, Interval, Blanking, Exposures;
  friend bool operator==(const TServerSaver&, const TServerSaver&) = default;
};

TServerSaver ServerSaver(Display* display) {
  TServerSaver s{};
  XGetScreenSaver(display, &s.Timeout, &s.Interval, &s.Blanking, &s.Exposures);
  return s;
}

TEST(IdleOnX11Test, ShownAfterTheTimeoutEndedByAKeyServerSettingsLeft) {
  TIdleSession session;
  // Gives the server known settings, 600 s and 30 s, before the snapshot that the end of the test
  // compares with.
  ASSERT_EQ(idletest::RunInSession(session, "xset s 600 30"), 0);
  const TServerSaver before = ServerSaver(session.X().Dpy());
  // Taken before the service starts: its start-up time only adds to the difference, so the lower
  // bound holds on a slow machine.
  const double started = Now();
  const auto service = session.Start(Idle2);
  const auto watching = WaitForLine(*service, "watching", 20s);
  ASSERT_TRUE(watching) << service->Stderr();
  EXPECT_NE(watching->Text.find("MIT-SCREEN-SAVER"), std::string::npos) << watching->Text;
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  EXPECT_GE(shown->Time - started, Timeout);
  // Idle2 names no glyphs and no configuration file was written, so this also checks that bits are
  // the default.
  EXPECT_NE(CommandLine(SaverPid(*shown)).find("--fullscreen --bits"), std::string::npos);

  ASSERT_EQ(idletest::RunInSession(session, "xdotool key a"), 0);
  ASSERT_TRUE(WaitForLine(*service, "the saver ended", 20s)) << service->Stderr();
  // The server's idle time told the service too.
  EXPECT_TRUE(WaitForLine(*service, "input again", 20s)) << service->Stderr();
  EXPECT_TRUE(WaitGone(SaverPid(*shown), 5s));
  EXPECT_TRUE(service->Running());
  service->Signal(SIGTERM);
  // The settings are read only after the service has ended, so a change it makes on its way out
  // would be noticed too.
  ASSERT_TRUE(service->WaitEnd(10s));
  XSync(session.X().Dpy(), False);
  EXPECT_EQ(ServerSaver(session.X().Dpy()), before);
}

// Input that reaches the saver follows the saver's own rules, though the X
// server's idle time says the user is back: a nudge of 2 pixels leaves it,
// more than 10 pixels ends it.
TEST(IdleOnX11Test, ANudgeLeavesTheSaverAMoveOfElevenPixelsEndsIt) {
  TIdleSession session;
  ASSERT_EQ(idletest::RunInSession(session, "xdotool mousemove 400 300"), 0);
  const auto service = session.Start(Idle2);
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  // The saver holds the pointer once it is up; until then a move is nobody's.
  Display* display = session.X().Dpy();
  for (int i = 0;
       i < 500 && XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync,
                               GrabModeAsync, 0, 0, CurrentTime) == GrabSuccess;
       ++i) {
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(idletest::RunInSession(session, "xdotool mousemove_relative 2 0"), 0);
  ASSERT_TRUE(WaitForLine(*service, "input again, at the saver", 20s)) << service->Stderr();
  std::this_thread::sleep_for(2s);
  EXPECT_FALSE(Gone(SaverPid(*shown))) << service->Stderr();
  EXPECT_EQ(idletest::CountLines(*service, "ending the saver"), 0) << service->Stderr();

  ASSERT_EQ(idletest::RunInSession(session, "xdotool mousemove_relative 9 0"), 0);
  ASSERT_TRUE(WaitForLine(*service, "the saver ended by itself", 20s)) << service->Stderr();
  EXPECT_TRUE(WaitGone(SaverPid(*shown), 10s));
}

// Resets the server's idle time again and again, then checks from the recorded times that the
// saver waited for a whole timeout without a reset.
TEST(IdleOnX11Test, HeldOffByXResetScreenSaver) {
  TIdleSession session;
  const auto service = session.Start(Idle2);
  ASSERT_TRUE(WaitForLine(*service, "watching", 20s)) << service->Stderr();
  // A video player's XResetScreenSaver, every half second for 3 timeouts.
  std::vector<std::pair<double, double>> resets;  // before and after each
  // 3 * 2 = 6 s of resets. The pause between them is 0.5 s, well under the 2 s timeout, so the
  // idle time should not run out meanwhile.
  const double until = Now() + 3 * Timeout;
  while (Now() < until) {
    const double before = Now();
    ASSERT_EQ(idletest::RunInSession(session, "xset s reset"), 0);
    resets.emplace_back(before, Now());
    std::this_thread::sleep_for(500ms);
  }
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  // No reset came less than a timeout before the saver showed.
  for (const auto& [before, after] : resets) {
    // The reset happened somewhere between before and after, so it counts as too late only if that
    // whole span lies in the last 2 s. With the saver shown at 10.0, a reset from 8.1 to 8.2
    // fails; one from 7.9 to 8.3 passes, as it may have come before 8.0.
    EXPECT_FALSE(before > shown->Time - Timeout && after < shown->Time)
        << "reset at " << before << ", shown at " << shown->Time << "\n"
        << service->Stderr();
  }
  // Measured from before the last reset, so the time the xset command took cannot make this fail.
  EXPECT_GE(shown->Time - resets.back().first, Timeout);
}

TEST(IdleOnX11Test, HeldOffByXScreenSaverSuspend) {
  TIdleSession session;
  constexpr double Held = 4;
  // Taken before the helper starts, so the suspension cannot end earlier than 4 s after it. With
  // the timeout the saver is due after 4 + 2 = 6 s at the earliest.
  const double before = Now();
  const auto suspend = session.StartHelper({VIMB_X_SUSPEND, std::to_string(Held)});
  // Waits up to 200 * 25 ms = 5 s for the helper's line. The service must start with the
  // suspension already in force, or it could show the saver early.
  for (int i = 0; i < 200 && suspend->Stdout().empty(); ++i) {
    std::this_thread::sleep_for(25ms);
  }
  ASSERT_EQ(suspend->Stdout(), "suspended\n") << suspend->Stderr();
  const auto service = session.Start(Idle2);
  const auto shown = WaitForLine(*service, "showing the saver", 30s);
  ASSERT_TRUE(shown) << service->Stderr();
  // The suspension's end starts the idle time again.
  EXPECT_GE(shown->Time - before, Held + Timeout) << service->Stderr();
}

TEST(IdleLifecycleTest, ASecondServiceInTheSessionEndsAtOnce) {
  TIdleSession session;
  // The timeout of 60 s keeps the saver out of this test; the first service only has to hold its
  // place in the session.
  const auto first = session.Start({"--idle", "--timeout", "60"});
  ASSERT_TRUE(WaitForLine(*first, "watching", 20s)) << first->Stderr();
  const auto second = session.Start({"--idle"});
  const auto end = second->WaitEnd(10s);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->Exited);
  // A second start is no failure: it says so in one line on stderr and ends with status 0.
  EXPECT_EQ(end->Code, 0);
  EXPECT_EQ(second->Stderr(), "vimb: vimb --idle already runs in this session\n");
  EXPECT_EQ(second->Stdout(), "");
  EXPECT_TRUE(first->Running());
  // The same display named with its screen is the same session.
  const auto third = session.Start({"--idle"}, {"DISPLAY=" + session.X().Name() + ".0"});
  const auto thirdEnd = third->WaitEnd(10s);
  ASSERT_TRUE(thirdEnd);
  EXPECT_EQ(thirdEnd->Code, 0);
}

TEST(IdleLifecycleTest, SigtermEndsTheServiceAndItsSaver) {
  TIdleSession session;
  const auto service = session.Start(Idle2);
  // The signal is sent only once a saver is up, so that its end can be checked as well.
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  service->Signal(SIGTERM);
  const auto end = service->WaitEnd(10s);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
  // Gone, not WaitGone: the service must have ended its saver before it exits itself.
  EXPECT_TRUE(Gone(SaverPid(*shown)));
}

TEST(IdleLifecycleTest, SigintEndsTheService) {
  TIdleSession session;
  const auto service = session.Start({"--idle"});
  // Once this line is out the service has finished starting, so the signal meets it at work and
  // not half-way through its start.
  ASSERT_TRUE(WaitForLine(*service, "watching", 20s)) << service->Stderr();
  service->Signal(SIGINT);
  const auto end = service->WaitEnd(10s);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->Code, 0);
}

// SIGKILL cannot be caught, so the service has no chance to end its saver. The saver must go all
// the same, and may take a moment: hence WaitGone with 10 s.
TEST(IdleLifecycleTest, TheSaverDiesWithAKilledService) {
  TIdleSession session;
  const auto service = session.Start(Idle2);
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  // Shows that the saver was alive before the kill; one that failed at its start would otherwise
  // pass for one that died with the service.
  std::this_thread::sleep_for(300ms);
  ASSERT_FALSE(Gone(SaverPid(*shown)));
  service->Signal(SIGKILL);
  ASSERT_TRUE(service->WaitEnd(10s));
  EXPECT_TRUE(WaitGone(SaverPid(*shown), 10s));
}

// Three files in turn: a long timeout that keeps the saver away, a bad value that must change
// nothing, and a short timeout that must take effect without a restart.
TEST(IdleLifecycleTest, SighupReadsTheFileAgain) {
  TIdleSession session;
  session.WriteConfig("timeout = 600\n");
  const auto service = session.Start({"--idle"});
  const auto watching = WaitForLine(*service, "watching", 20s);
  ASSERT_TRUE(watching) << service->Stderr();
  EXPECT_NE(watching->Text.find("after 600 s"), std::string::npos) << watching->Text;

  // A bad file leaves the settings in use.
  session.WriteConfig("timeout = soon\n");
  service->Signal(SIGHUP);
  ASSERT_TRUE(WaitForLine(*service, "the settings in use stay", 20s)) << service->Stderr();
  EXPECT_TRUE(service->Running());

  session.WriteConfig("# shorter\ntimeout = 1\nglyphs = integers\n");
  // The session has had no input since its start, yet the saver must not show until a whole new
  // timeout of 1 s after this moment.
  const double before = Now();
  service->Signal(SIGHUP);
  ASSERT_TRUE(WaitForLine(*service, "timeout 1 s, glyphs integers", 20s)) << service->Stderr();
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  EXPECT_GE(shown->Time - before, 1.0);
  // The file's "glyphs = integers" reaches the saver as the option --integers.
  EXPECT_NE(CommandLine(SaverPid(*shown)).find("--fullscreen --integers"), std::string::npos);
}

// File and command line disagree on both settings. With the file's 600 s no saver would show
// within the 20 s wait, and its glyphs would give --integers.
TEST(IdleLifecycleTest, TheCommandLineOverridesTheFile) {
  TIdleSession session;
  session.WriteConfig("timeout = 600\nglyphs = integers\n");
  const auto service = session.Start({"--idle", "--timeout", "1", "--bits"});
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  EXPECT_NE(CommandLine(SaverPid(*shown)).find("--fullscreen --bits"), std::string::npos);
}

// One faulty file and the complaint it must cause. Name becomes the suffix of the test's name, so
// it may hold only letters, digits and underscores.
struct TBadConfig {
  const char* Name;
  const char* Text;
  const char* Says;  // after "vimb: FILE:"
};

class IdleBadConfigTest : public ::testing::TestWithParam<TBadConfig> {};

// The whole of stderr is compared, so a second message would fail the test as well as a wrong one.
TEST_P(IdleBadConfigTest, OneLineNamingFileLineAndProblemStatus2) {
  TIdleSession session;
  session.WriteConfig(GetParam().Text);
  const auto service = session.Start({"--idle"});
  const auto end = service->WaitEnd(10s);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 2);
  EXPECT_EQ(service->Stderr(), "vimb: " + session.ConfigFile() + ":" + GetParam().Says + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, IdleBadConfigTest,
    ::testing::Values(
        TBadConfig{"NoEquals", "timeout 60\n", "1: expected 'key = value', not 'timeout 60'"},
        TBadConfig{"UnknownKey", "# mine\n\nspeed = 3\n",
                   "3: unknown key 'speed' (the keys are timeout, glyphs, lock and lock_command)"},
        TBadConfig{"BadTimeout", "glyphs = bits\ntimeout = 0\n",
                   "2: timeout takes whole seconds from 1 to 86400 (a day), not '0'"},
        TBadConfig{"BadGlyphs", "glyphs = hex\n", "1: glyphs is bits or integers, not 'hex'"},
        TBadConfig{"NoKey", "=1\n", "1: no key before '='"}),
    [](const auto& info) { return info.param.Name; });

TEST(IdleLifecycleTest, AnUnreadableFileEndsWithStatus2) {
  TIdleSession session;
  // A folder in the file's place cannot be read even by root, whom permission bits would not stop.
  ASSERT_EQ(mkdir(session.ConfigFile().c_str(), 0700), 0);
  const auto service = session.Start({"--idle"});
  const auto end = service->WaitEnd(10s);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->Code, 2);
  EXPECT_EQ(service->Stderr(), "vimb: " + session.ConfigFile() + ": cannot read: Is a directory\n");
}

TEST(IdleLifecycleTest, NoIdleSourceEndsWithStatus1) {
  TIdleSession session;
  // No display at all; and a Wayland session whose compositor is gone: its
  // XWayland's idle time (only X clients' input) is never used.
  for (const std::string& change :
       {std::string("DISPLAY"), "WAYLAND_DISPLAY=" + session.Folder() + "/no-compositor"}) {
    // The change comes after the session's own entries. The bare name DISPLAY takes that variable
    // away; the other case leaves DISPLAY in place and points WAYLAND_DISPLAY at a socket that
    // does not exist.
    const auto service = session.Start({"--idle"}, {change});
    const auto end = service->WaitEnd(10s);
    ASSERT_TRUE(end) << change;
    EXPECT_EQ(end->Code, 1) << change;
    const std::string said = service->Stderr();
    EXPECT_TRUE(said.starts_with("vimb: no idle source: ")) << said;
    // Exactly one line break: the reason stays on a single line.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

// The desktop's lock: a signal from the name's owner ends the saver; the
// same signal from a program that does not own the name does not.
struct TLockCase {
  const char* Name;
  const char* BusName;
  const char* Path;
};

class IdleDesktopLockTest : public ::testing::TestWithParam<TLockCase> {};

// The stranger signals first and must have no effect, then the owner signals and must end the
// saver. In the other order a saver already gone would prove nothing about the stranger.
TEST_P(IdleDesktopLockTest, ActiveChangedFromTheOwnerEndsTheSaver) {
  TIdleSession session;
  session.StartSessionBus();
  const std::string strangerTrigger = session.Folder() + "/stranger";
  const std::string ownerTrigger = session.Folder() + "/owner";
  const auto stranger = session.StartHelper({"/usr/bin/python3", VIMB_BUS_STANDIN, "stranger",
                                             GetParam().BusName, GetParam().Path, strangerTrigger});
  const auto owner = session.StartHelper({"/usr/bin/python3", VIMB_BUS_STANDIN, "screensaver",
                                          GetParam().BusName, GetParam().Path, ownerTrigger});
  // Up to 400 * 25 ms = 10 s for both helpers. They must be ready before the service starts, so
  // that the bus name already has its owner.
  for (int i = 0; i < 400 && (owner->Stdout().empty() || stranger->Stdout().empty()); ++i) {
    std::this_thread::sleep_for(25ms);
  }
  ASSERT_EQ(owner->Stdout(), "ready\n") << owner->Stderr();
  ASSERT_EQ(stranger->Stdout(), "ready\n") << stranger->Stderr();

  const auto service = session.Start(Idle2);
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  // Creating this empty file is the cue for the helper to send its signal.
  std::ofstream(strangerTrigger).close();
  // That nothing happens can only be shown by waiting: the service gets 1 s in which it could
  // wrongly end the saver.
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(Gone(SaverPid(*shown))) << service->Stderr();
  std::ofstream(ownerTrigger).close();
  const auto ended = WaitForLine(*service, "the desktop locks or blanks", 20s);
  ASSERT_TRUE(ended) << service->Stderr();
  EXPECT_NE(ended->Text.find(GetParam().BusName), std::string::npos);
  EXPECT_TRUE(WaitGone(SaverPid(*shown), 10s));
  EXPECT_TRUE(service->Running());
}

// A desktop locked when the service starts (its locker's GetActive answers
// true): no saver over or under the lock, and a full timeout after the
// unlock it shows.
TEST_P(IdleDesktopLockTest, ALockedDesktopShowsNoSaverUntilItUnlocks) {
  TIdleSession session;
  session.StartSessionBus();
  const std::string unlock = session.Folder() + "/unlock";
  const auto locker = session.StartHelper({"/usr/bin/python3", VIMB_BUS_STANDIN, "locked",
                                           GetParam().BusName, GetParam().Path, unlock});
  for (int i = 0; i < 400 && locker->Stdout().empty(); ++i) {
    std::this_thread::sleep_for(25ms);
  }
  ASSERT_EQ(locker->Stdout(), "ready\n") << locker->Stderr();

  const auto service = session.Start(Idle2);
  ASSERT_TRUE(WaitForLine(*service, "held off: the saver does not show", 20s)) << service->Stderr();
  std::this_thread::sleep_for(std::chrono::duration<double>(2 * Timeout));
  EXPECT_EQ(idletest::CountLines(*service, "showing the saver"), 0) << service->Stderr();

  std::ofstream(unlock).close();
  const auto unlocked = WaitForLine(*service, "the desktop is unlocked", 20s);
  ASSERT_TRUE(unlocked) << service->Stderr();
  EXPECT_NE(unlocked->Text.find(GetParam().BusName), std::string::npos) << unlocked->Text;
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  EXPECT_GE(shown->Time - unlocked->Time, Timeout) << service->Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, IdleDesktopLockTest,
    ::testing::Values(TLockCase{"Gnome", "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
                      TLockCase{"Kde", "org.freedesktop.ScreenSaver", "/ScreenSaver"}),
    [](const auto& info) { return info.param.Name; });

// logind's Lock asks the lockers that follow logind to lock: the saver lets
// them take the input and stays until the lock is reported up, so no moment
// of desktop shows between them.
TEST(IdleDesktopLockTest, LogindLockOfThisSessionHandsTheSaverToTheLocker) {
  TIdleSession session;
  session.StartSystemBus();
  const std::string trigger = session.Folder() + "/lock";
  const auto logind =
      session.StartHelper({"/usr/bin/python3", VIMB_BUS_STANDIN, "logind", "c7", trigger});
  for (int i = 0; i < 400 && logind->Stdout().empty(); ++i) {
    std::this_thread::sleep_for(25ms);
  }
  ASSERT_EQ(logind->Stdout(), "ready\n") << logind->Stderr();
  const auto service = session.Start(Idle2, {"XDG_SESSION_ID=c7"});
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  std::ofstream(trigger).close();
  ASSERT_TRUE(WaitForLine(*service, "logind's Lock: handing the saver over to the locker", 20s))
      << service->Stderr();
  // Another client can take the keyboard now, as a locker must.
  Display* display = session.X().Dpy();
  bool taken = false;
  for (int i = 0; i < 250 && !taken; ++i) {
    taken = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                          CurrentTime) == GrabSuccess;
    std::this_thread::sleep_for(taken ? 0ms : 20ms);
  }
  EXPECT_TRUE(taken);
  XUngrabKeyboard(display, CurrentTime);
  XSync(display, False);
  EXPECT_FALSE(Gone(SaverPid(*shown))) << service->Stderr();
}

}  // namespace
