// `vimb --fullscreen` on a private Xvfb, with and without a window manager
// (openbox), on one monitor and on two, and under XWayland: it covers every
// monitor, hides the pointer, takes the keyboard focus, and ends on the
// saver's input and on nothing else.
// GoogleTest before Xlib, whose macros (None) would rename gtest's names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "desktop.h"
#include "fullscreen_rig.h"
#include "program.h"
#include "screen.h"
#include "x_server.h"

namespace x11test {
namespace {

using namespace std::chrono_literals;

constexpr int BannerH = 30;
// Where the tests put the pointer before the program starts.
constexpr int PointerX = 400;
constexpr int PointerY = 300;

struct TDesktop {
  const char* Name;
  bool WindowManager;
  // Two RandR monitors side by side, each half of the screen.
  bool TwoMonitors;
};

void PrintTo(const TDesktop& desktop, std::ostream* os) {
  *os << desktop.Name;
}

constexpr TDesktop Desktops[] = {
    {"NoWindowManager", false, false},
    {"Openbox", true, false},
    {"NoWindowManagerTwoMonitors", false, true},
    {"OpenboxTwoMonitors", true, true},
};

// A private Xvfb laid out as the desktop says, the pointer at a known place.
class TDesktopRig {
 public:
  explicit TDesktopRig(const TDesktop& desktop) {
    if (desktop.TwoMonitors) {
      const std::string half =
          std::to_string(X.Width() / 2) + "/1x" + std::to_string(X.Height()) + "/1";
      RunOn(X, "xrandr --setmonitor vimb-left " + half + "+0+0 screen");
      RunOn(X, "xrandr --setmonitor vimb-right " + half + "+" + std::to_string(X.Width() / 2) +
                   "+0 none");
    }
    if (desktop.WindowManager) {
      Manager = std::make_unique<TOpenbox>(X);
    }
    Input(X, "mousemove " + std::to_string(PointerX) + " " + std::to_string(PointerY));
  }

  TXServer X{960, 600};
  std::unique_ptr<TOpenbox> Manager;
};

int Lit(const TShot& shot, int top) {
  int lit = 0;
  for (int y = top; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      lit += IsLit(shot.At(x, y)) && IsRainTone(shot.At(x, y));
    }
  }
  return lit;
}

// The banner's lime: its middle column, or -1 when there is none.
double BannerMiddle(const TShot& shot) {
  int left = shot.Width();
  int right = -1;
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      if (IsLime(shot.At(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  return right < 0 ? -1 : (left + right + 1) / 2.0;
}

// ---------------------------------------------------------------- covering

class CoverTest : public ::testing::TestWithParam<TDesktop> {};

TEST_P(CoverTest, CoversEveryMonitorHidesThePointerAndTakesTheFocus) {
  TDesktopRig desktop(GetParam());
  const TXServer& x = desktop.X;
  const TRunningSaver saver = StartFullscreen(x);
  const Window window = saver.Id;
  EXPECT_EQ(PlaceOf(x, window), (TPlace{0, 0, x.Width(), x.Height()}));
  // A window manager that can cover every monitor is asked to (openbox
  // cannot span two); otherwise no manager touches the window.
  const bool managed = GetParam().WindowManager && !GetParam().TwoMonitors;
  EXPECT_EQ(ShownFullScreen(x, window), managed);
  XWindowAttributes attributes;
  XGetWindowAttributes(x.Dpy(), window, &attributes);
  EXPECT_EQ(attributes.override_redirect != 0, !managed);
  std::this_thread::sleep_for(1000ms);
  const TShot shot(x.Dpy(), x.Root(), 0, 0, x.Width(), x.Height());
  EXPECT_EQ(Uncovered(shot), 0);
  EXPECT_GT(Lit(shot, BannerH), 1000);
  EXPECT_NEAR(BannerMiddle(shot), x.Width() / 2.0, 4.0);
  EXPECT_TRUE(PointerHidden(x));
  EXPECT_TRUE(saver.Program->Running()) << saver.Program->Stderr();
}

INSTANTIATE_TEST_SUITE_P(Desktops, CoverTest, ::testing::ValuesIn(Desktops),
                         [](const auto& info) { return info.param.Name; });

// A window manager that only says what it can do (EWMH) and hears what
// clients ask of the root; it leaves windows where they place themselves.
class TListeningManager {
 public:
  explicit TListeningManager(const TXServer& x) : FDisplay(XOpenDisplay(x.Name().c_str())) {
    const Window root = DefaultRootWindow(FDisplay);
    const Window check = XCreateSimpleWindow(FDisplay, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom checkName = Named("_NET_SUPPORTING_WM_CHECK");
    for (const Window on : {root, check}) {
      XChangeProperty(FDisplay, on, checkName, XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&check), 1);
    }
    const Atom supported[] = {Named("_NET_WM_STATE"), Named("_NET_WM_STATE_FULLSCREEN"),
                              Named("_NET_WM_FULLSCREEN_MONITORS")};
    XChangeProperty(FDisplay, root, Named("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 3);
    XSelectInput(FDisplay, root, SubstructureNotifyMask);
    XSync(FDisplay, False);
  }
  ~TListeningManager() { XCloseDisplay(FDisplay); }
  TListeningManager(const TListeningManager&) = delete;
  TListeningManager& operator=(const TListeningManager&) = delete;

  // The monitors (top, bottom, left, right) of the first request to span
  // them that comes within `timeout`.
  std::optional<std::array<long, 4>> AwaitSpanRequest(std::chrono::milliseconds timeout) {
    const Atom request = Named("_NET_WM_FULLSCREEN_MONITORS");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      while (XPending(FDisplay) > 0) {
        XEvent event;
        XNextEvent(FDisplay, &event);
        if (event.type == ClientMessage && event.xclient.message_type == request) {
          const long* l = event.xclient.data.l;
          return std::array<long, 4>{l[0], l[1], l[2], l[3]};
        }
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

 private:
  Atom Named(const char* name) { return XInternAtom(FDisplay, name, False); }

  Display* FDisplay;
};

// Two monitors and a manager that can span them: it is asked to, naming
// the monitors (by their place in RandR's list) at the top, bottom, left
// and right edges. Side by side, each half of the screen; stacked, the
// lower one listed first and wider than the upper one.
struct TSpanCase {
  const char* Name;
  std::vector<std::string> Monitors;  // xrandr --setmonitor arguments
  std::array<long, 4> TopBottomLeftRight;
};

void PrintTo(const TSpanCase& c, std::ostream* os) {
  *os << c.Name;
}

class SpanTest : public ::testing::TestWithParam<TSpanCase> {};

TEST_P(SpanTest, AManagerThatCanSpanMonitorsIsAskedForTheEdgeMonitors) {
  TXServer x{960, 600};
  for (const std::string& monitor : GetParam().Monitors) {
    RunOn(x, "xrandr --setmonitor " + monitor);
  }
  Input(x, "mousemove " + std::to_string(PointerX) + " " + std::to_string(PointerY));
  TListeningManager manager(x);
  const TRunningSaver saver = StartFullscreen(x);
  const auto span = manager.AwaitSpanRequest(2000ms);
  ASSERT_TRUE(span) << "no request to span the monitors";
  EXPECT_EQ(*span, GetParam().TopBottomLeftRight);
  EXPECT_TRUE(ShownFullScreen(x, saver.Id));
  XWindowAttributes attributes;
  XGetWindowAttributes(x.Dpy(), saver.Id, &attributes);
  EXPECT_FALSE(attributes.override_redirect);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpanTest,
                         ::testing::Values(TSpanCase{"SideBySide",
                                                     {"vimb-left 480/1x600/1+0+0 screen",
                                                      "vimb-right 480/1x600/1+480+0 none"},
                                                     {0, 0, 0, 1}},
                                           TSpanCase{"Stacked",
                                                     {"vimb-lower 960/1x300/1+0+300 screen",
                                                      "vimb-upper 640/1x300/1+0+0 none"},
                                                     {1, 0, 0, 0}}),
                         [](const auto& info) { return info.param.Name; });

// ---------------------------------------------------------------- endings

class EndTest : public ::testing::TestWithParam<std::tuple<TDesktop, TInputCase>> {};

TEST_P(EndTest, EndsWithStatusZeroOnTheSaversInputOnly) {
  const auto& [desktopCase, input] = GetParam();
  TDesktopRig desktop(desktopCase);
  const TRunningSaver saver = StartFullscreen(desktop.X);
  ExpectEndsOnlyOnSaverInput(*saver.Program, desktop.X, input);
}

INSTANTIATE_TEST_SUITE_P(Inputs, EndTest,
                         ::testing::Combine(::testing::ValuesIn(Desktops),
                                            ::testing::ValuesIn(SaverInputs)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" +
                                  std::get<1>(info.param).Name;
                         });

// A window manager that takes over frames the window anew (unmapping it
// first, which takes its focus): the saver takes the focus again.
TEST(FocusTest, TakenAgainAfterANewWindowManagerFramesTheWindow) {
  TDesktopRig desktop({"Openbox", true, false});
  const TRunningSaver saver = StartFullscreen(desktop.X);
  const TOpenbox successor(desktop.X, true);
  ASSERT_NE(AwaitFocusedSaver(desktop.X, 3000ms), 0u) << saver.Program->Stderr();
  ExpectEndsOnlyOnSaverInput(*saver.Program, desktop.X, SaverInputs[0]);
}

// ---------------------------------------------------------------- XWayland

// A Wayland desktop (weston, headless), the program through XWayland: the
// picture weston shows, and the end on the pointer's move.
// Only the rain's tones and the banner's greens: weston's grey background
// and its panel are covered.
bool OnlyTheSaversColours(const TShot& shot) {
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      const TRgb p = shot.At(x, y);
      if (!IsRainTone(p) && !(p.R == 0 && p.B == 0)) {
        return false;
      }
    }
  }
  return true;
}

// Lit rain in each quarter of the output.
bool RainInEveryQuarter(const TShot& shot) {
  for (int quarter = 0; quarter < 4; ++quarter) {
    const int width = shot.Width() / 2;
    const int height = shot.Height() / 2;
    std::vector<TRgb> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        pixels.push_back(shot.At(quarter % 2 * width + x, quarter / 2 * height + y));
      }
    }
    if (Lit(TShot(width, height, std::move(pixels)), 0) <= 200) {
      return false;
    }
  }
  return true;
}

TEST(XWaylandTest, RainOverTheWholeOutputBannerCentred) {
  constexpr int Width = 1280;
  constexpr int Height = 720;
  TWeston weston(Width, Height);
  const auto started = std::chrono::steady_clock::now();
  TProgram vimb({"--fullscreen"}, {"DISPLAY=" + weston.XDisplay(), "XSCREENSAVER_WINDOW"});
  // Weston starts XWayland for the program's first connection: on a busy
  // machine the saver can take seconds to show. Watched until it covers.
  TShot shot = weston.Screenshot();
  while (!(OnlyTheSaversColours(shot) && RainInEveryQuarter(shot)) &&
         std::chrono::steady_clock::now() - started < 20s) {
    std::this_thread::sleep_for(100ms);
    shot = weston.Screenshot();
  }
  const auto answered = std::chrono::steady_clock::now();
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();
  ASSERT_EQ(shot.Width(), Width);
  ASSERT_EQ(shot.Height(), Height);
  EXPECT_TRUE(OnlyTheSaversColours(shot)) << "weston's own pixels show";
  EXPECT_TRUE(RainInEveryQuarter(shot));
  // The saver's clock starts after the process did, so a picture read back
  // within 3 s of the process's start shows the banner however slowly the
  // saver came up; a later one may show it gone.
  if (answered - started < 3000ms || BannerMiddle(shot) >= 0) {
    EXPECT_NEAR(BannerMiddle(shot), Width / 2.0, 4.0);
  } else {
    std::printf("the saver took %lld ms to show: too late to see its banner\n",
                static_cast<long long>((answered - started) / 1ms));
  }
  // The pointer reaches it through XWayland too. (Keys go where the
  // compositor puts the keyboard focus; a headless weston has no keyboard.)
  // XWayland learns where the pointer is only from the compositor, which
  // has no pointer here: the first move gives the first position.
  const TXServer xwayland(weston.XDisplay());
  RunOn(xwayland, "xdotool mousemove_relative 1 1");
  ASSERT_FALSE(vimb.WaitEnd(300ms)) << "ended on the first move";
  RunOn(xwayland, "xdotool mousemove_relative 20 20");
  // Generous: a machine busy with builds can take seconds to pass the move on.
  const auto end = vimb.WaitEnd(10s);
  ASSERT_TRUE(end) << "still running after the pointer moved";
  EXPECT_EQ(end->Code, 0);
}

}  // namespace
}  // namespace x11test
