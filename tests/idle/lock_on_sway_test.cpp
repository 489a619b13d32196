// The saver and the lock as one on sway 1.7 (headless), with Debian's
// swaylock: a locker holding the input, and swaylock after the saver with no
// frame of desktop between.
// Times come from the service's own lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "service_log.h"
#include "sway_rig.h"

namespace {

using namespace std::chrono_literals;
using idletest::SaverPid;
using idletest::WaitForLine;
using idletest::WaitGone;

// swaylock -c 3050a0 fills the output with this.
constexpr swaytest::TRgb LockColour{0x30, 0x50, 0xa0};

double Share(const swaytest::TPicture& shot, swaytest::TRgb rgb) {
  return static_cast<double>(shot.Count([&](auto p) { return p == rgb; })) /
         (static_cast<double>(shot.Width()) * shot.Height());
}

// vimb --idle as the test user, its configuration `config` in a folder of
// its own.
std::unique_ptr<swaytest::TUserProcess> StartService(const swaytest::TSway& sway,
                                                     const std::string& config) {
  const std::string home = sway.RuntimeDir() + "/xdg-config";
  mkdir(home.c_str(), 0755);
  mkdir((home + "/vimb").c_str(), 0755);
  std::ofstream(home + "/vimb/vimb.conf") << config;
  chmod((home + "/vimb/vimb.conf").c_str(), 0644);
  return sway.Start({sway.UserCopy(VIMB_PROGRAM), "--idle", "--timeout", "2"},
                    {"XDG_CONFIG_HOME=" + home});
}

TEST(LockOnSwayTest, SwaylockAfterTheSaverWithNoFrameOfDesktopBetween) {
  swaytest::TSway sway({.Outputs = 1, .XWayland = false});
  const auto service = StartService(sway, "lock = 3\nlock_command = swaylock -f -c 3050a0\n");
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  ASSERT_TRUE(swaytest::Await(20s, [&] {
    return Share(sway.Shot("HEADLESS-1"), swaytest::Background) < 0.01;
  })) << service->Stderr();

  // Shots all through the hand-off: the rain, then the lock, never sway's
  // background between them.
  double mostBackground = 0;
  std::optional<idletest::TLogLine> up;
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < until) {
    mostBackground = std::max(mostBackground, Share(sway.Shot("HEADLESS-1"), swaytest::Background));
    if (!up) {
      up = WaitForLine(*service, "the lock is up", 0s);
      if (up) {
        // A second more of shots after the saver has gone.
        ASSERT_TRUE(WaitGone(SaverPid(*shown), 10s)) << service->Stderr();
      }
    } else if (Share(sway.Shot("HEADLESS-1"), LockColour) > 0.9) {
      break;
    }
  }
  ASSERT_TRUE(up) << service->Stderr();
  EXPECT_GE(up->Time - shown->Time, 3.0) << service->Stderr();
  EXPECT_LT(mostBackground, 0.01) << service->Stderr();
  EXPECT_GT(Share(sway.Shot("HEADLESS-1"), LockColour), 0.9) << service->Stderr();

  // Keys reach swaylock: it draws its ring as one types.
  sway.Type({"abc"});
  EXPECT_TRUE(swaytest::Await(10s, [&] {
    return Share(sway.Shot("HEADLESS-1"), LockColour) < 0.99;
  })) << service->Stderr();
  EXPECT_TRUE(service->Running());
}

TEST(LockOnSwayTest, BackWithinTheGraceGetsTheDesktopWithNoLock) {
  swaytest::TSway sway({.Outputs = 1, .XWayland = false});
  const auto service = StartService(sway, "lock = 20\nlock_command = swaylock -f -c 3050a0\n");
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  sway.Type({"a"});
  ASSERT_TRUE(WaitGone(SaverPid(*shown), 20s)) << service->Stderr();
  const auto ended = WaitForLine(*service, "the saver ended", 20s);
  ASSERT_TRUE(ended) << service->Stderr();
  ASSERT_LT(ended->Time - shown->Time, 20.0) << service->Stderr();
  EXPECT_TRUE(swaytest::Await(10s, [&] {
    return Share(sway.Shot("HEADLESS-1"), swaytest::Background) > 0.99;
  })) << service->Stderr();
  EXPECT_EQ(idletest::CountLines(*service, "locking"), 0) << service->Stderr();
}

// A locker started over the saver (swaylock's input inhibitor): a key ends
// the saver, through the idle source when the locker holds the input.
TEST(LockOnSwayTest, AKeyAtALockerHoldingTheInputEndsTheSaver) {
  swaytest::TSway sway({.Outputs = 1, .XWayland = false});
  const auto service = StartService(sway, "");
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  // The saver on screen first, then the locker over the input.
  ASSERT_TRUE(swaytest::Await(20s, [&] {
    return Share(sway.Shot("HEADLESS-1"), swaytest::Background) < 0.01;
  })) << service->Stderr();
  sway.Run({"swaylock", "-f", "-c", "3050a0"});
  sway.Type({"a"});
  // sway 1.7 gives the key to swaylock or, where the saver's surface kept the
  // keyboard, to the saver: either way the key ends the saver.
  const auto ended = WaitForLine(*service, "the saver ended", 20s);
  ASSERT_TRUE(ended) << service->Stderr();
  EXPECT_TRUE(WaitGone(SaverPid(*shown), 10s)) << service->Stderr();
  EXPECT_TRUE(swaytest::Await(10s, [&] {
    return Share(sway.Shot("HEADLESS-1"), LockColour) > 0.9;
  })) << service->Stderr();
}

// swaylock first, then idle: sway 1.7 tells no client of the lock, so the
// saver shows, but under the lock (the first overlay surface stays on top),
// and the lock holds the keyboard: the first key ends the saver through the
// idle source.
TEST(LockOnSwayTest, UnderASwaylockStartedFirstTheFirstKeyEndsTheSaver) {
  swaytest::TSway sway({.Outputs = 1, .XWayland = false});
  sway.Run({"swaylock", "-f", "-c", "3050a0"});
  const auto service = StartService(sway, "");
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  // The saver's surfaces are up (its first frames) well within this.
  std::this_thread::sleep_for(2s);
  EXPECT_GT(Share(sway.Shot("HEADLESS-1"), LockColour), 0.9) << service->Stderr();
  sway.Type({"a"});
  ASSERT_TRUE(WaitForLine(*service, "input again: ending the saver", 20s)) << service->Stderr();
  EXPECT_TRUE(WaitGone(SaverPid(*shown), 10s)) << service->Stderr();
  EXPECT_EQ(idletest::CountLines(*service, "at the saver"), 0) << service->Stderr();
}

}  // namespace
