// What XScreenSaver and its users expect of a display program, on a real X
// server (a private Xvfb per test): signals end it by themselves, at once,
// even while another client holds the server; every pixel it paints is
// opaque in a depth-32 (ARGB) window; --fps shows the frame rate bottom left.
// GoogleTest before Xlib, whose macros (None) would rename gtest's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <utility>

#include "program.h"
#include "screen.h"
#include "x_server.h"

namespace x11test {
namespace {

using namespace std::chrono_literals;

template <typename TCase>
requires requires(const TCase& c) {
  std::string_view(c.Name);
}
void PrintTo(const TCase& c, std::ostream* os) {
  *os << c.Name;
}

std::string DisplayOf(const TXServer& x) {
  return "DISPLAY=" + x.Name();
}

// ---------------------------------------------------------------- signals

// What the program inherits from its parent for the signal.
enum class TInherited { Default, Ignored, Blocked };

// Sets the test's own disposition or mask for a signal while the program is
// started (a child keeps both across exec), and puts it back after.
class TInheritedState {
 public:
  TInheritedState(int signal, TInherited state) {
    sigemptyset(&FSet);
    sigaddset(&FSet, signal);
    sigaction(signal, nullptr, &FAction);
    FSignal = signal;
    if (state == TInherited::Ignored) {
      std::signal(signal, SIG_IGN);
    } else if (state == TInherited::Blocked) {
      sigprocmask(SIG_BLOCK, &FSet, nullptr);
    }
  }
  ~TInheritedState() {
    sigprocmask(SIG_UNBLOCK, &FSet, nullptr);
    sigaction(FSignal, &FAction, nullptr);
  }
  TInheritedState(const TInheritedState&) = delete;
  TInheritedState& operator=(const TInheritedState&) = delete;

 private:
  int FSignal;
  sigset_t FSet;
  struct sigaction FAction {};
};

struct TSignalCase {
  const char* Name;
  int Signal;
  TInherited Inherited;
  bool ServerGrabbed;  // by another client when the signal comes
};

class SignalTest : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(SignalTest, EndsAtOnceByTheSignal) {
  const TSignalCase& c = GetParam();
  TXServer x(320, 240);
  std::optional<TProgram> vimb;
  {
    const TInheritedState inherited(c.Signal, c.Inherited);
    vimb.emplace(std::vector<std::string>{"--root"}, std::vector<std::string>{DisplayOf(x)});
  }
  std::this_thread::sleep_for(700ms);
  ASSERT_TRUE(vimb->Running()) << vimb->Stderr();
  if (c.ServerGrabbed) {
    // The server serves the test's connection alone; the program's draws
    // wait until the grab ends.
    XGrabServer(x.Dpy());
    XSync(x.Dpy(), False);
    std::this_thread::sleep_for(300ms);
  }
  vimb->Signal(c.Signal);
  const auto end = vimb->WaitEnd(1000ms);
  XUngrabServer(x.Dpy());
  XSync(x.Dpy(), False);
  ASSERT_TRUE(end) << "still running";
  EXPECT_FALSE(end->Exited) << "exited with status " << end->Code;
  EXPECT_EQ(end->Code, c.Signal);
  EXPECT_EQ(vimb->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SignalTest,
    ::testing::Values(TSignalCase{"TERM", SIGTERM, TInherited::Default, false},
                      TSignalCase{"INT", SIGINT, TInherited::Default, false},
                      TSignalCase{"HUP", SIGHUP, TInherited::Default, false},
                      // A shell's background job starts with SIGINT ignored.
                      TSignalCase{"INTIgnoredByTheParent", SIGINT, TInherited::Ignored, false},
                      TSignalCase{"HUPIgnoredByTheParent", SIGHUP, TInherited::Ignored, false},
                      TSignalCase{"TERMBlockedByTheParent", SIGTERM, TInherited::Blocked, false},
                      TSignalCase{"TERMWhileAnotherClientGrabsTheServer", SIGTERM,
                                  TInherited::Default, true}),
    [](const auto& info) { return info.param.Name; });

// ---------------------------------------------------------------- opacity

// A window of the test's own with a depth-32 (ARGB) visual, as a compositing
// desktop makes them, see-through black until drawn on.
Window MakeArgbWindow(const TXServer& x, int width, int height) {
  XVisualInfo info;
  if (!XMatchVisualInfo(x.Dpy(), DefaultScreen(x.Dpy()), 32, TrueColor, &info)) {
    return 0;
  }
  XSetWindowAttributes attributes{};
  attributes.colormap = XCreateColormap(x.Dpy(), x.Root(), info.visual, AllocNone);
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  const Window window =
      XCreateWindow(x.Dpy(), x.Root(), 0, 0, width, height, 0, 32, InputOutput, info.visual,
                    CWColormap | CWBackPixel | CWBorderPixel, &attributes);
  XMapWindow(x.Dpy(), window);
  XSync(x.Dpy(), False);
  return window;
}

// A depth-32 window's pixels as stored, alpha in the top byte.
std::vector<std::uint32_t> ArgbPixels(const TXServer& x, Window window, int width, int height) {
  XImage* image = XGetImage(x.Dpy(), window, 0, 0, width, height, AllPlanes, ZPixmap);
  std::vector<std::uint32_t> pixels;
  if (image == nullptr) {
    return pixels;
  }
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, i, j)));
    }
  }
  XDestroyImage(image);
  return pixels;
}

struct TOpacityCase {
  const char* Name;
  std::vector<std::string> Args;  // beside the window's
  std::chrono::milliseconds After;
};

class OpacityTest : public ::testing::TestWithParam<TOpacityCase> {};

TEST_P(OpacityTest, EveryPixelIsOpaqueInAnArgbWindow) {
  constexpr int Width = 300;
  constexpr int Height = 200;
  TXServer x(640, 480);
  const Window window = MakeArgbWindow(x, Width, Height);
  ASSERT_NE(window, 0u) << "no depth-32 visual";
  std::vector<std::string> args{"--window-id", std::to_string(window)};
  args.insert(args.end(), GetParam().Args.begin(), GetParam().Args.end());
  TProgram vimb(args, {DisplayOf(x), "XSCREENSAVER_WINDOW"});
  std::this_thread::sleep_for(GetParam().After);
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();
  const std::vector<std::uint32_t> pixels = ArgbPixels(x, window, Width, Height);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(Width * Height));
  int lit = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    ASSERT_EQ(pixels[i] >> 24, 0xFFu) << "see-through at " << i % Width << "," << i / Width;
    lit += (pixels[i] & 0xFFFFFF) != 0;
  }
  // Drawn, in colour: the rain (and the banner) show.
  EXPECT_GT(lit, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, OpacityTest,
    ::testing::Values(TOpacityCase{"BannerRainAndFrameRate", {"--fps"}, 1500ms},
                      TOpacityCase{"AfterTheBanner", {"--integers"}, 4500ms}),
    [](const auto& info) { return info.param.Name; });

// ---------------------------------------------------------------- frame rate

// The frame rate's yellow (red and green alike, no blue): no rain tone and
// not the banner's lime.
bool IsYellow(TRgb p) {
  return p.R > 100 && p.G > 100 && p.B == 0 && std::abs(p.R - p.G) < 40;
}

// Where yellow shows.
std::set<std::pair<int, int>> YellowPixels(const TShot& shot) {
  std::set<std::pair<int, int>> found;
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      if (IsYellow(shot.At(x, y))) {
        found.insert({x, y});
      }
    }
  }
  return found;
}

struct TFrameRateCase {
  const char* Name;
  bool Fps;
  int ResizeTo;  // the test's window's new width and height; 0: no resize
};

class FrameRateShownTest : public ::testing::TestWithParam<TFrameRateCase> {};

TEST_P(FrameRateShownTest, ShowsInTheBottomLeftCornerOnlyWithFps) {
  const TFrameRateCase& c = GetParam();
  TXServer x(480, 360);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(x.Dpy(), 0);
  const Window window = XCreateWindow(x.Dpy(), x.Root(), 0, 0, 320, 240, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XMapWindow(x.Dpy(), window);
  XSync(x.Dpy(), False);
  std::vector<std::string> args{"--window-id", std::to_string(window)};
  if (c.Fps) {
    args.push_back("--fps");
  }
  TProgram vimb(args, {DisplayOf(x), "XSCREENSAVER_WINDOW"});
  int height = 240;
  if (c.ResizeTo != 0) {
    std::this_thread::sleep_for(1000ms);
    XResizeWindow(x.Dpy(), window, c.ResizeTo, c.ResizeTo);
    XSync(x.Dpy(), False);
    height = c.ResizeTo;
    std::this_thread::sleep_for(300ms);
  }
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();
  const auto yellow = [&x] {
    return YellowPixels(TShot(x.Dpy(), x.Root(), 0, 0, x.Width(), x.Height()));
  };
  if (!c.Fps) {
    for (int shot = 0; shot < 10; ++shot) {
      ASSERT_TRUE(yellow().empty());
      std::this_thread::sleep_for(200ms);
    }
    return;
  }
  // Without a resize, the first draw shows zeros: a second of frames has
  // not yet passed.
  std::set<std::pair<int, int>> first;
  for (int attempt = 0; attempt < 150 && first.empty(); ++attempt) {
    first = yellow();
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(first.empty()) << "no frame rate shown";
  std::this_thread::sleep_for(2000ms);
  const auto later = yellow();
  EXPECT_GT(later.size(), 50u);
  if (c.ResizeTo == 0) {
    EXPECT_NE(first, later) << "the reading did not change";
  }
  // Two lines, about 50 pixels high, up to 10 pixels from the left and
  // bottom edges, and no wider than the window's first half.
  for (const auto& [px, py] : later) {
    ASSERT_GE(px, 8) << px << "," << py;
    ASSERT_LT(px, 160) << px << "," << py;
    ASSERT_GE(py, height - 60) << px << "," << py;
    ASSERT_LT(py, height - 8) << px << "," << py;
  }
}

INSTANTIATE_TEST_SUITE_P(Options, FrameRateShownTest,
                         ::testing::Values(TFrameRateCase{"WithFps", true, 0},
                                           TFrameRateCase{"WithoutFps", false, 0},
                                           TFrameRateCase{"WithFpsAfterAResize", true, 300}),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace x11test
