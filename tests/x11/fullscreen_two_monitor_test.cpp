// `vimb --fullscreen` on two monitors (Xorg, dummy driver, started for each
// test): a 1280 x 1024 monitor left of a 1920 x 1080 primary. It covers both, with and without a
// window manager, ends on the saver's input, and covers a new layout without ending. GoogleTest
// before Xlib, whose macros (None) would rename gtest's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

#include "desktop.h"
#include "fullscreen_rig.h"
#include "program.h"
#include "screen.h"
#include "x_server.h"

namespace x11test {
namespace {

using namespace std::chrono_literals;

// The left monitor gone.
constexpr const char* PrimaryOnly =
    "xrandr --output DUMMY1 --off --output DUMMY0 --mode 1920x1080 --pos 0x0 --primary "
    "--fb 1920x1080";
// Both again, as the display starts.
constexpr const char* BothMonitors =
    "xrandr --fb 3200x1080 --output DUMMY0 --mode 1920x1080 --pos 1280x0 --primary "
    "--output DUMMY1 --mode 1280x1024 --pos 0x0";
// On the primary, right of the left monitor.
constexpr int PointerX = 1600;
constexpr int PointerY = 540;

struct TDesktop {
  const char* Name;
  bool WindowManager;
};

void PrintTo(const TDesktop& desktop, std::ostream* os) {
  *os << desktop.Name;
}

constexpr TDesktop Desktops[] = {{"NoWindowManager", false}, {"Openbox", true}};

// A display of two monitors, a white root (what is left uncovered shows)
// and the pointer on the primary.
class TTwoMonitorRig {
 public:
  explicit TTwoMonitorRig(const TDesktop& desktop) {
    XSetWindowBackground(X.Dpy(), X.Root(), WhitePixel(X.Dpy(), DefaultScreen(X.Dpy())));
    XClearWindow(X.Dpy(), X.Root());
    XSync(X.Dpy(), False);
    if (desktop.WindowManager) {
      Manager = std::make_unique<TOpenbox>(X);
    }
    Input(X, "mousemove " + std::to_string(PointerX) + " " + std::to_string(PointerY));
  }
  TTwoMonitorDisplay Server;
  TXServer X{Server.Name()};
  std::unique_ptr<TOpenbox> Manager;
};

// The whole root at its size now (this connection hears of no RandR change).
TShot WholeScreen(const TXServer& x) {
  const TPlace root = PlaceOf(x, x.Root());
  return TShot(x.Dpy(), x.Root(), 0, 0, root.Width, root.Height);
}

class TwoMonitorTest : public ::testing::TestWithParam<TDesktop> {};

TEST_P(TwoMonitorTest, CoversBothHidesThePointerAndTakesTheFocus) {
  TTwoMonitorRig rig(GetParam());
  const TRunningSaver saver = StartFullscreen(rig.X);
  TProgram& vimb = *saver.Program;
  EXPECT_EQ(PlaceOf(rig.X, saver.Id), (TPlace{0, 0, 3200, 1080}));
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(Uncovered(WholeScreen(rig.X)), 0);
  EXPECT_TRUE(PointerHidden(rig.X));
  EXPECT_TRUE(vimb.Running()) << vimb.Stderr();
}

// The left monitor goes: the window covers the primary alone, the saver goes
// on, and the pointer rule starts again from the next position seen.
TEST_P(TwoMonitorTest, CoversANewLayoutWithoutEnding) {
  TTwoMonitorRig rig(GetParam());
  const TRunningSaver saver = StartFullscreen(rig.X);
  TProgram& vimb = *saver.Program;
  const Window window = saver.Id;
  // Past the saver's own look at its place a second after the start: the
  // change alone must make it cover the new layout.
  std::this_thread::sleep_for(1200ms);
  RunOn(rig.X, PrimaryOnly);
  std::this_thread::sleep_for(1000ms);
  ASSERT_TRUE(vimb.Running()) << "ended on the change; " << vimb.Stderr();
  EXPECT_EQ(PlaceOf(rig.X, window), (TPlace{0, 0, 1920, 1080}));
  EXPECT_EQ(Uncovered(WholeScreen(rig.X)), 0);
  // The server has moved the pointer onto what is left (from x 1600 to
  // 1279 here): far from where it started. From the first position seen
  // after the change, 10 pixels keep the saver, 11 end it.
  Input(rig.X, "mousemove_relative 1 0");
  Input(rig.X, "mousemove_relative 9 0");
  EXPECT_FALSE(vimb.WaitEnd(700ms)) << "the pointer rule kept its start from before the change";
  Input(rig.X, "mousemove_relative 2 0");
  const auto end = vimb.WaitEnd(1000ms);
  ASSERT_TRUE(end) << "still running 11 pixels from the first position after the change";
  EXPECT_EQ(end->Code, 0);
}

// openbox covers one monitor with a full-screen window, never two: when a
// second comes, the saver leaves it and covers both by itself.
TEST(MonitorAddedTest, ASecondMonitorUnderOpenboxIsCoveredToo) {
  TTwoMonitorRig rig({"Openbox", true});
  RunOn(rig.X, PrimaryOnly);
  const TRunningSaver saver = StartFullscreen(rig.X);
  ASSERT_TRUE(ShownFullScreen(rig.X, saver.Id));
  // Past the saver's own look at its place a second after the start: the
  // change alone must make it cover the new layout.
  std::this_thread::sleep_for(1200ms);
  RunOn(rig.X, BothMonitors);
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(saver.Program->Running()) << saver.Program->Stderr();
  EXPECT_EQ(PlaceOf(rig.X, saver.Id), (TPlace{0, 0, 3200, 1080}));
  EXPECT_EQ(Uncovered(WholeScreen(rig.X)), 0);
  XWindowAttributes attributes;
  XGetWindowAttributes(rig.X.Dpy(), saver.Id, &attributes);
  EXPECT_TRUE(attributes.override_redirect);
  ExpectEndsOnlyOnSaverInput(*saver.Program, rig.X, SaverInputs[0]);
}

INSTANTIATE_TEST_SUITE_P(Desktops, TwoMonitorTest, ::testing::ValuesIn(Desktops),
                         [](const auto& info) { return info.param.Name; });

class TwoMonitorEndTest : public ::testing::TestWithParam<std::tuple<TDesktop, TInputCase>> {};

TEST_P(TwoMonitorEndTest, EndsWithStatusZeroOnTheSaversInputOnly) {
  const auto& [desktop, input] = GetParam();
  TTwoMonitorRig rig(desktop);
  const TRunningSaver saver = StartFullscreen(rig.X);
  ExpectEndsOnlyOnSaverInput(*saver.Program, rig.X, input);
}

INSTANTIATE_TEST_SUITE_P(Inputs, TwoMonitorEndTest,
                         ::testing::Combine(::testing::ValuesIn(Desktops),
                                            ::testing::ValuesIn(SaverInputs)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" +
                                  std::get<1>(info.param).Name;
                         });

}  // namespace
}  // namespace x11test
