// `vimb --fullscreen` among other programs on a private Xvfb: windows that
// take the focus, raise themselves or appear while it shows, another
// program holding the keyboard, window managers that do not make it full
// screen, and a second saver started while it shows. Whatever they do, the saver covers the screen
// and the first key ends it with status 0, and no other window hears that key. GoogleTest before
// Xlib, whose macros (None) would rename gtest's names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "desktop.h"
#include "fullscreen_rig.h"
#include "program.h"
#include "screen.h"
#include "x_server.h"

namespace x11test {
namespace {

using namespace std::chrono_literals;

constexpr int Width = 960;
// Test cases show as their names (gtest would print their bytes).
template <typename TCase>
requires requires(const TCase& c) {
  std::string_view(c.Name);
}
void PrintTo(const TCase& c, std::ostream* os) {
  *os << c.Name;
}
constexpr int Height = 600;

bool IsRed(TRgb p) {
  return p.R == 255 && p.G == 0 && p.B == 0;
}

int RedPixels(const TXServer& x) {
  const TShot shot(x.Dpy(), x.Root(), 0, 0, x.Width(), x.Height());
  int red = 0;
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x0 = 0; x0 < shot.Width(); ++x0) {
      red += IsRed(shot.At(x0, y));
    }
  }
  return red;
}

// Errors of the other program's connection (a focus given to a window a
// manager has not mapped yet) are its own business.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

// Another program's window: red, on its own connection, counting the keys
// it is sent.
class TOtherWindow {
 public:
  explicit TOtherWindow(const TXServer& x) : FDisplay(XOpenDisplay(x.Name().c_str())) {
    XSetErrorHandler(IgnoreError);
    const int screen = DefaultScreen(FDisplay);
    const unsigned long red = 0xff0000;
    FWindow = XCreateSimpleWindow(FDisplay, RootWindow(FDisplay, screen), 100, 100, 300, 200, 0,
                                  red, red);
    XStoreName(FDisplay, FWindow, "another program");
    XSelectInput(FDisplay, FWindow, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XSync(FDisplay, False);
  }
  ~TOtherWindow() { XCloseDisplay(FDisplay); }
  TOtherWindow(const TOtherWindow&) = delete;
  TOtherWindow& operator=(const TOtherWindow&) = delete;

  Display* Dpy() const { return FDisplay; }
  Window Id() const { return FWindow; }

  // Maps it and waits until it can be seen (a manager frames it first).
  void Show() {
    XMapRaised(FDisplay, FWindow);
    XSync(FDisplay, False);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    XWindowAttributes attributes{};
    while (std::chrono::steady_clock::now() < deadline) {
      XGetWindowAttributes(FDisplay, FWindow, &attributes);
      if (attributes.map_state == IsViewable) {
        return;
      }
      std::this_thread::sleep_for(10ms);
    }
    throw std::runtime_error("the other window never showed");
  }
  void TakeFocus() {
    XSetInputFocus(FDisplay, FWindow, RevertToParent, CurrentTime);
    XSync(FDisplay, False);
  }
  void Raise() {
    XRaiseWindow(FDisplay, FWindow);
    XSync(FDisplay, False);
  }
  // Keys pressed or released in it so far.
  int Keys() {
    int keys = 0;
    XSync(FDisplay, False);
    while (XPending(FDisplay) > 0) {
      XEvent event;
      XNextEvent(FDisplay, &event);
      keys += event.type == KeyPress || event.type == KeyRelease;
    }
    return keys;
  }

 private:
  Display* FDisplay;
  Window FWindow = 0;
};

// A private Xvfb, with openbox or without a window manager, the pointer at
// a known place.
struct TRivalsDesktop {
  explicit TRivalsDesktop(bool windowManager) {
    if (windowManager) {
      Manager = std::make_unique<TOpenbox>(X);
    }
    Input(X, "mousemove 400 300");
  }
  TXServer X{Width, Height};
  std::unique_ptr<TOpenbox> Manager;
};

// ------------------------------------------------------------ other windows

enum class TIntrusion { FocusTaken, Raised, NewWindow };

struct TIntrusionCase {
  const char* Name;
  bool WindowManager;
  TIntrusion What;
};

constexpr TIntrusionCase Intrusions[] = {
    {"NoWindowManager_FocusTaken", false, TIntrusion::FocusTaken},
    {"NoWindowManager_Raised", false, TIntrusion::Raised},
    {"NoWindowManager_NewWindow", false, TIntrusion::NewWindow},
    {"Openbox_FocusTaken", true, TIntrusion::FocusTaken},
    {"Openbox_Raised", true, TIntrusion::Raised},
    {"Openbox_NewWindow", true, TIntrusion::NewWindow},
};

class IntrusionTest : public ::testing::TestWithParam<TIntrusionCase> {};

TEST_P(IntrusionTest, StaysAboveAndTheKeyEndsTheSaverNotReachingTheOtherWindow) {
  const TIntrusionCase& c = GetParam();
  TRivalsDesktop desktop(c.WindowManager);
  TOtherWindow other(desktop.X);
  if (c.What != TIntrusion::NewWindow) {
    other.Show();
  }
  const TRunningSaver saver = StartFullscreen(desktop.X);
  switch (c.What) {
    case TIntrusion::FocusTaken:
      other.TakeFocus();
      break;
    case TIntrusion::Raised:
      other.Raise();
      other.TakeFocus();
      break;
    case TIntrusion::NewWindow:
      other.Show();
      other.TakeFocus();
      break;
  }
  std::this_thread::sleep_for(700ms);
  ASSERT_TRUE(saver.Program->Running()) << saver.Program->Stderr();
  EXPECT_EQ(RedPixels(desktop.X), 0) << "the other window shows over the saver";
  Input(desktop.X, "key a");
  const auto end = saver.Program->WaitEnd(1000ms);
  ASSERT_TRUE(end) << "the key did not end the saver";
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
  EXPECT_EQ(other.Keys(), 0) << "the other window heard the key";
  EXPECT_EQ(saver.Program->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktops, IntrusionTest, ::testing::ValuesIn(Intrusions),
                         [](const auto& info) { return info.param.Name; });

// ------------------------------------------------------------ grabs

// A program that holds the keyboard for a moment as the saver starts (a
// menu, a key binding): the saver takes it once it is free, says nothing.
TEST(GrabTest, TakesTheKeyboardOnceAnotherProgramLetsItGo) {
  TRivalsDesktop desktop(false);
  TOtherWindow other(desktop.X);
  other.Show();
  ASSERT_EQ(
      XGrabKeyboard(other.Dpy(), other.Id(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
      GrabSuccess);
  XSync(other.Dpy(), False);
  const TRunningSaver saver = StartFullscreen(desktop.X);
  std::this_thread::sleep_for(400ms);
  XUngrabKeyboard(other.Dpy(), CurrentTime);
  XSync(other.Dpy(), False);
  std::this_thread::sleep_for(300ms);
  other.TakeFocus();
  std::this_thread::sleep_for(300ms);
  Input(desktop.X, "key a");
  const auto end = saver.Program->WaitEnd(1000ms);
  ASSERT_TRUE(end) << "the key did not end the saver";
  EXPECT_EQ(end->Code, 0);
  EXPECT_EQ(other.Keys(), 0) << "the other window heard the key";
  EXPECT_EQ(saver.Program->Stderr(), "");
}

// While it shows, the keyboard and the pointer are its own: no other
// program can take either.
TEST(GrabTest, HoldsTheKeyboardAndThePointer) {
  for (const bool windowManager : {false, true}) {
    SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
    TRivalsDesktop desktop(windowManager);
    TOtherWindow other(desktop.X);
    other.Show();
    const TRunningSaver saver = StartFullscreen(desktop.X);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(
        XGrabKeyboard(other.Dpy(), other.Id(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
        AlreadyGrabbed);
    EXPECT_EQ(XGrabPointer(other.Dpy(), other.Id(), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, 0, 0, CurrentTime),
              AlreadyGrabbed);
  }
}

// Held for good: one line says so, and the saver goes on; the pointer, which
// it holds, still ends it. Let go later, with the focus given to its own
// window, the keyboard's keys come back to the saver all the same (it takes
// the focus again).
TEST(GrabTest, SaysSoOnceWhenTheKeyboardStaysHeld) {
  TRivalsDesktop desktop(false);
  TOtherWindow other(desktop.X);
  other.Show();
  ASSERT_EQ(
      XGrabKeyboard(other.Dpy(), other.Id(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
      GrabSuccess);
  XSync(other.Dpy(), False);
  const TRunningSaver saver = StartFullscreen(desktop.X);
  std::this_thread::sleep_for(3000ms);
  ASSERT_TRUE(saver.Program->Running());
  const std::string stderrText = saver.Program->Stderr();
  EXPECT_EQ(stderrText, "vimb: another program holds the keyboard; keys may go to it\n");
  XUngrabKeyboard(other.Dpy(), CurrentTime);
  other.TakeFocus();
  std::this_thread::sleep_for(500ms);
  Input(desktop.X, "key a");
  const auto end = saver.Program->WaitEnd(1000ms);
  ASSERT_TRUE(end) << "the key did not end the saver";
  EXPECT_EQ(end->Code, 0);
  EXPECT_EQ(other.Keys(), 0) << "the other window heard the key";
}

TEST(GrabTest, ThePointerStillEndsItWhenTheKeyboardStaysHeld) {
  TRivalsDesktop desktop(false);
  TOtherWindow other(desktop.X);
  other.Show();
  ASSERT_EQ(
      XGrabKeyboard(other.Dpy(), other.Id(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
      GrabSuccess);
  XSync(other.Dpy(), False);
  const TRunningSaver saver = StartFullscreen(desktop.X);
  std::this_thread::sleep_for(500ms);
  Input(desktop.X, "click 1");
  const auto end = saver.Program->WaitEnd(1000ms);
  ASSERT_TRUE(end) << "the click did not end the saver";
  EXPECT_EQ(end->Code, 0);
}

// ------------------------------------------------------------ window managers

// Window managers that read only one of the saver's two requests for full
// screen: the state it asks for before it is mapped, or EWMH's client
// message sent once it is mapped; and one that leaves every window where it
// tiles it.
enum class TManagerKind { FullScreenFromProperty, FullScreenOnMessage, TilesEverything };

class TStandInManager {
 public:
  TStandInManager(const TXServer& x, TManagerKind kind)
      : FDisplay(XOpenDisplay(x.Name().c_str())), FKind(kind) {
    const Window root = DefaultRootWindow(FDisplay);
    const Window check = XCreateSimpleWindow(FDisplay, root, -10, -10, 1, 1, 0, 0, 0);
    for (const Window on : {root, check}) {
      XChangeProperty(FDisplay, on, Named("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    }
    const Atom supported[] = {Named("_NET_WM_STATE"), Named("_NET_WM_STATE_FULLSCREEN")};
    XChangeProperty(FDisplay, root, Named("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 2);
    XSelectInput(FDisplay, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(FDisplay, False);
    FThread = std::thread([this] { Run(); });
  }
  ~TStandInManager() {
    FStop = true;
    FThread.join();
    XCloseDisplay(FDisplay);
  }
  TStandInManager(const TStandInManager&) = delete;
  TStandInManager& operator=(const TStandInManager&) = delete;

 private:
  Atom Named(const char* name) { return XInternAtom(FDisplay, name, False); }

  bool AsksFullScreen(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    bool asks = false;
    if (XGetWindowProperty(FDisplay, window, Named("_NET_WM_STATE"), 0, 16, False, XA_ATOM, &type,
                           &format, &count, &after, &value) == Success &&
        value != nullptr) {
      const auto* atoms = reinterpret_cast<const Atom*>(value);
      asks = std::find(atoms, atoms + count, Named("_NET_WM_STATE_FULLSCREEN")) != atoms + count;
      XFree(value);
    }
    return asks;
  }

  void Run() {
    const Atom state = Named("_NET_WM_STATE");
    const Atom fullscreen = Named("_NET_WM_STATE_FULLSCREEN");
    const int screen = DefaultScreen(FDisplay);
    while (!FStop) {
      while (XPending(FDisplay) > 0) {
        XEvent event;
        XNextEvent(FDisplay, &event);
        if (event.type == MapRequest) {
          // Every window gets its tile, or the whole screen when it asks
          // for it before it is mapped and the manager reads that.
          const Window window = event.xmaprequest.window;
          if (FKind == TManagerKind::FullScreenFromProperty && AsksFullScreen(window)) {
            XMoveResizeWindow(FDisplay, window, 0, 0, DisplayWidth(FDisplay, screen),
                              DisplayHeight(FDisplay, screen));
          } else {
            XMoveResizeWindow(FDisplay, window, 20, 20, 400, 300);
          }
          XMapWindow(FDisplay, window);
        } else if (event.type == ClientMessage && event.xclient.message_type == state &&
                   static_cast<Atom>(event.xclient.data.l[1]) == fullscreen &&
                   FKind == TManagerKind::FullScreenOnMessage) {
          XMoveResizeWindow(FDisplay, event.xclient.window, 0, 0, DisplayWidth(FDisplay, screen),
                            DisplayHeight(FDisplay, screen));
          XChangeProperty(FDisplay, event.xclient.window, state, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&fullscreen), 1);
        }
      }
      XFlush(FDisplay);
      std::this_thread::sleep_for(5ms);
    }
  }

  Display* FDisplay;
  TManagerKind FKind;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

struct TManagerCase {
  const char* Name;
  TManagerKind Kind;
  // Whether the saver's window stays the manager's.
  bool StaysManaged;
};

constexpr TManagerCase Managers[] = {
    {"FullScreenFromProperty", TManagerKind::FullScreenFromProperty, true},
    {"FullScreenOnMessage", TManagerKind::FullScreenOnMessage, true},
    {"TilesEverything", TManagerKind::TilesEverything, false},
};

class ManagerTest : public ::testing::TestWithParam<TManagerCase> {};

TEST_P(ManagerTest, CoversTheScreenWhateverTheManagerDoes) {
  TRivalsDesktop desktop(false);
  const TStandInManager manager(desktop.X, GetParam().Kind);
  const TRunningSaver saver = StartFullscreen(desktop.X);
  // The manager's time to make it full screen, then the saver's own cover.
  std::this_thread::sleep_for(2000ms);
  ASSERT_TRUE(saver.Program->Running()) << saver.Program->Stderr();
  EXPECT_EQ(PlaceOf(desktop.X, saver.Id), (TPlace{0, 0, Width, Height}));
  const TShot shot(desktop.X.Dpy(), desktop.X.Root(), 0, 0, Width, Height);
  EXPECT_EQ(Uncovered(shot), 0);
  XWindowAttributes attributes;
  XGetWindowAttributes(desktop.X.Dpy(), saver.Id, &attributes);
  EXPECT_EQ(attributes.override_redirect == 0, GetParam().StaysManaged);
  ExpectEndsOnlyOnSaverInput(*saver.Program, desktop.X, SaverInputs[0]);
}

INSTANTIATE_TEST_SUITE_P(StandIns, ManagerTest, ::testing::ValuesIn(Managers),
                         [](const auto& info) { return info.param.Name; });

// ------------------------------------------------------------ one saver

// Started again while it shows (the menu, then an idle tool): the second
// ends at once with status 0 and the first goes on; once the first has
// ended, the next start shows again.
TEST(OneSaverTest, ASecondSaverEndsAtOnceAndTheFirstGoesOn) {
  TRivalsDesktop desktop(false);
  const TRunningSaver first = StartFullscreen(desktop.X);
  TProgram second({"--fullscreen"}, {"DISPLAY=" + desktop.X.Name(), "XSCREENSAVER_WINDOW"});
  const auto secondEnd = second.WaitEnd(2000ms);
  ASSERT_TRUE(secondEnd) << "the second saver runs too";
  EXPECT_TRUE(secondEnd->Exited);
  EXPECT_EQ(secondEnd->Code, 0);
  EXPECT_EQ(second.Stderr(), "");
  EXPECT_TRUE(first.Program->Running());
  ExpectEndsOnlyOnSaverInput(*first.Program, desktop.X, SaverInputs[0]);
  const TRunningSaver third = StartFullscreen(desktop.X);
  EXPECT_TRUE(third.Program->Running());
}

}  // namespace
}  // namespace x11test
