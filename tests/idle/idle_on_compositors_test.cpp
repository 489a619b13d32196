// vimb --idle on real compositors, headless: sway 1.7 (org_kde_kwin_idle),
// KWin 5.27 (ext_idle_notifier_v1) and mutter 43 (org.gnome.Mutter.IdleMonitor
// on its session bus). Times come from the service's own lines, measured
// from a moment before the service started or before the key was sent, so a
// slow machine can only make them longer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "compositor_rig.h"
#include "service_log.h"
#include "sway_rig.h"

namespace {

using namespace std::chrono_literals;
using idletest::Now;
using idletest::WaitForLine;

constexpr double Timeout = 2;
const std::vector<std::string> IdleArgs = {"--idle", "--timeout", "2"};

std::vector<std::string> Command(const std::string& program) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), IdleArgs.begin(), IdleArgs.end());
  return argv;
}

// The share of an output's pixels that have colour `rgb`, read until it
// satisfies `wanted` or `timeout` passes.
template <typename TWanted>
bool WaitForShare(const swaytest::TSway& sway, swaytest::TRgb rgb, TWanted wanted,
                  std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const swaytest::TPicture shot = sway.Shot("HEADLESS-1");
    const double share = static_cast<double>(shot.Count([&](auto p) { return p == rgb; })) /
                         (static_cast<double>(shot.Width()) * shot.Height());
    if (wanted(share)) {
      return true;
    }
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(200ms);
  }
}

constexpr swaytest::TRgb Red{255, 0, 0};

TEST(IdleOnSwayTest, ShownOverAWindowAfterTheTimeoutEndedByAKeyShownAgain) {
  swaytest::TSway sway({.Outputs = 1, .XWayland = false});
  const auto window = compositortest::TColourSurface::FullScreen(sway, "ff0000");
  const double started = Now();
  const auto service = sway.Start(Command(sway.UserCopy(VIMB_PROGRAM)));
  const auto watching = WaitForLine(*service, "watching", 20s);
  ASSERT_TRUE(watching) << service->Stderr();
  EXPECT_NE(watching->Text.find("org_kde_kwin_idle"), std::string::npos) << watching->Text;

  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  EXPECT_GE(shown->Time - started, Timeout) << service->Stderr();
  // The saver covers the window.
  EXPECT_TRUE(WaitForShare(
      sway, Red, [](double share) { return share < 0.01; }, 20s))
      << service->Stderr();

  const double beforeKey = Now();
  sway.Type({"a"});
  ASSERT_TRUE(WaitForLine(*service, "the saver ended", 20s)) << service->Stderr();
  EXPECT_TRUE(WaitForShare(
      sway, Red, [](double share) { return share > 0.99; }, 20s));
  EXPECT_TRUE(service->Running());

  // The next idle stretch shows it again, a whole timeout after the key.
  const auto again = WaitForLine(*service, "showing the saver", 20s, 2);
  ASSERT_TRUE(again) << service->Stderr();
  EXPECT_GE(again->Time - beforeKey, Timeout) << service->Stderr();
  EXPECT_TRUE(WaitForShare(
      sway, Red, [](double share) { return share < 0.01; }, 20s));
}

// Input that reaches the saver follows the saver's own rules, though the
// compositor reports the user back: a nudge of 2 pixels leaves it, more than
// 10 pixels from where the pointer first stood ends it.
TEST(IdleOnSwayTest, ANudgeLeavesTheSaverAMoveOfElevenPixelsEndsIt) {
  swaytest::TSway sway({.Outputs = 1, .XWayland = false});
  swaytest::TVirtualPointer pointer(sway);
  pointer.MoveTo(400, 300);
  const auto service = sway.Start(Command(sway.UserCopy(VIMB_PROGRAM)));
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  EXPECT_TRUE(WaitForShare(
      sway, swaytest::Background, [](double share) { return share < 0.01; }, 20s));
  pointer.MoveBy(2, 0);
  ASSERT_TRUE(WaitForLine(*service, "input again, at the saver", 20s)) << service->Stderr();
  std::this_thread::sleep_for(2s);
  EXPECT_FALSE(idletest::Gone(idletest::SaverPid(*shown))) << service->Stderr();
  EXPECT_EQ(idletest::CountLines(*service, "ending the saver"), 0) << service->Stderr();

  pointer.MoveBy(9, 0);
  ASSERT_TRUE(WaitForLine(*service, "the saver ended by itself", 20s)) << service->Stderr();
  EXPECT_TRUE(idletest::WaitGone(idletest::SaverPid(*shown), 10s));
  EXPECT_TRUE(service->Running());
}

TEST(IdleOnSwayTest, ASaverThatFailsIsLoggedOnceAndTriedAtTheNextStretch) {
  swaytest::TSway sway({.Outputs = 1, .XWayland = false});
  // The saver cannot make its one-per-compositor lock file where a folder lies.
  const std::string blocker = sway.RuntimeDir() + "/" + sway.WaylandDisplay() + ".vimb-saver.lock";
  ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
  const auto service = sway.Start(Command(sway.UserCopy(VIMB_PROGRAM)));
  const auto failed = WaitForLine(*service, "the saver failed", 20s);
  ASSERT_TRUE(failed) << service->Stderr();
  EXPECT_NE(failed->Text.find("status 1"), std::string::npos) << failed->Text;

  // Three more timeouts without input: no second try in the same stretch.
  std::this_thread::sleep_for(std::chrono::duration<double>(3 * Timeout));
  EXPECT_EQ(idletest::CountLines(*service, "showing the saver"), 1) << service->Stderr();
  EXPECT_EQ(idletest::CountLines(*service, "the saver failed"), 1) << service->Stderr();

  ASSERT_EQ(rmdir(blocker.c_str()), 0);
  sway.Type({"a"});
  ASSERT_TRUE(WaitForLine(*service, "showing the saver", 20s, 2)) << service->Stderr();
  EXPECT_TRUE(WaitForShare(
      sway, swaytest::Background, [](double share) { return share < 0.01; }, 20s));
  EXPECT_EQ(idletest::CountLines(*service, "the saver failed"), 1) << service->Stderr();
}

TEST(IdleOnKWinTest, ShownAfterTheTimeoutEndedWhenKWinReportsActivity) {
  compositortest::TKWin kwin({.Width = 1280, .Height = 720, .Scale = 1});
  const double started = Now();
  const auto service = kwin.Start(Command(kwin.UserCopy(VIMB_PROGRAM)));
  const auto watching = WaitForLine(*service, "watching", 30s);
  ASSERT_TRUE(watching) << service->Stderr() << kwin.Log();
  EXPECT_NE(watching->Text.find("ext_idle_notifier_v1"), std::string::npos) << watching->Text;
  const auto shown = WaitForLine(*service, "showing the saver", 30s);
  ASSERT_TRUE(shown) << service->Stderr();
  EXPECT_GE(shown->Time - started, Timeout) << service->Stderr();

  // KWin's fake input may drop moves: a few, so that one lands.
  kwin.MovePointer({{100, 100}, {600, 300}, {700, 400}, {800, 500}, {200, 600}});
  const auto back = WaitForLine(*service, "input again", 30s);
  ASSERT_TRUE(back) << service->Stderr();
  ASSERT_TRUE(WaitForLine(*service, "the saver ended", 30s)) << service->Stderr();
  EXPECT_TRUE(service->Running());
}

TEST(IdleOnMutterTest, ShownAfterTheTimeoutThroughTheIdleMonitor) {
  // mutter counts the session's idle time from its last input, here its start.
  const double started = Now();
  compositortest::TMutter mutter({{1280, 720}});
  const auto service = mutter.Start(Command(mutter.UserCopy(VIMB_PROGRAM)));
  const auto watching = WaitForLine(*service, "watching", 30s);
  ASSERT_TRUE(watching) << service->Stderr() << mutter.Log();
  EXPECT_NE(watching->Text.find("org.gnome.Mutter.IdleMonitor"), std::string::npos)
      << watching->Text;
  const auto shown = WaitForLine(*service, "showing the saver", 30s);
  ASSERT_TRUE(shown) << service->Stderr();
  EXPECT_GE(shown->Time - started, Timeout) << service->Stderr();
  // The saver runs (it did not fail at once).
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(idletest::Gone(idletest::SaverPid(*shown))) << service->Stderr();
  EXPECT_EQ(idletest::CountLines(*service, "the saver failed"), 0) << service->Stderr();
}

}  // namespace
