#include "x11/fullscreen_window.h"

#include <algorithm>

#include "saver/cover_choice.h"
#include "saver/covering_rect.h"
#include "saver/spanning_monitors.h"
#include "x11/monitors.h"
#include "x11/window_name.h"

namespace x11 {

namespace {

constexpr long InputMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                           PointerMotionMask | EnterWindowMask | FocusChangeMask |
                           VisibilityChangeMask;
// EWMH: a message's source, 1 for a normal application; adding a state.
constexpr long FromApplication = 1;
constexpr long AddState = 1;
// How long a window manager may take to make the window full screen, and
// to give a window it no longer manages back to the root.
constexpr std::chrono::milliseconds PlaceCheckDelay{1000};
constexpr std::chrono::milliseconds LetGoDelay{300};
// Raising and taking the focus again no more often than this: another
// program doing the same must not make it a busy loop.
constexpr std::chrono::milliseconds RepairInterval{100};
// How long pointer positions count for nothing after the window was moved or
// resized.
constexpr std::chrono::milliseconds PointerSettleTime{250};
// How long the saver waits for the key or button that ends it to be let go.
constexpr std::chrono::milliseconds ReleaseWait{500};

Atom AtomNamed(Display* display, const char* name) {
  return XInternAtom(display, name, False);
}

// The values of a root property that holds 32-bit items (windows, atoms).
std::vector<unsigned long> RootList(Display* display, const char* property, Atom type) {
  std::vector<unsigned long> items;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), AtomNamed(display, property), 0, 4096,
                         False, type, &actualType, &format, &count, &after, &value) == Success &&
      value != nullptr) {
    if (actualType == type && format == 32) {
      const auto* first = reinterpret_cast<const unsigned long*>(value);
      items.assign(first, first + count);
    }
    XFree(value);
  }
  return items;
}

// A window manager that follows EWMH names a window of its own on the root;
// one that has gone leaves the name of a window that no longer exists.
bool WindowManagerRuns(Display* display, TErrorTrap& trap) {
  const auto check = RootList(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return !check.empty() && trap.WindowExists(check.front());
}

bool WindowManagerSupports(Display* display, const char* hint) {
  const auto supported = RootList(display, "_NET_SUPPORTED", XA_ATOM);
  return std::find(supported.begin(), supported.end(), AtomNamed(display, hint)) != supported.end();
}

// The root's size as the server has it now: RandR's events tell of a new
// size in more than one step, and Xlib learns it only from the last.
rain::TRect WholeRoot(Display* display) {
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border,
               &depth);
  return {0, 0, static_cast<int>(width), static_cast<int>(height)};
}

// A cursor without a single visible pixel.
TCursorHandle BlankCursor(Display* display) {
  const char nothing[1] = {0};
  const TPixmapHandle bitmap(
      display, XCreateBitmapFromData(display, DefaultRootWindow(display), nothing, 1, 1));
  XColor black{};
  return TCursorHandle(
      display, XCreatePixmapCursor(display, bitmap.Get(), bitmap.Get(), &black, &black, 0, 0));
}

TWindowHandle MakeWindow(Display* display, const rain::TRect& area, bool managed, Cursor cursor) {
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = StructureNotifyMask | ExposureMask | InputMask;
  attributes.cursor = cursor;
  attributes.override_redirect = managed ? False : True;
  return TWindowHandle(
      display,
      XCreateWindow(display, RootWindow(display, screen), area.Left, area.Top,
                    static_cast<unsigned>(area.Right - area.Left),
                    static_cast<unsigned>(area.Bottom - area.Top), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWEventMask | CWCursor | CWOverrideRedirect,
                    &attributes));
}

void MoveResize(Display* display, Window window, const rain::TRect& area) {
  XMoveResizeWindow(display, window, area.Left, area.Top,
                    static_cast<unsigned>(area.Right - area.Left),
                    static_cast<unsigned>(area.Bottom - area.Top));
}

}  // namespace

TFullscreenWindow::TFullscreenWindow(Display* display, TErrorTrap& trap,
                                     saver::TInputReport& report)
    : FDisplay(display),
      FTrap(trap),
      FReport(report),
      FRandrEventBase(WatchMonitors(display)),
      FMonitors(ReadMonitors(display)),
      FRoot(WholeRoot(display)),
      FManaged(ManagerCanCover()),
      FOnXWayland(OnXWayland(display)),
      FBlankCursor(BlankCursor(display)),
      FWindow(MakeWindow(display, FManaged ? saver::CoveringRect(FMonitors) : FRoot, FManaged,
                         FBlankCursor.Get())),
      FGrab(display, FWindow.Get(), FBlankCursor.Get()) {
  NameWindow(display, Id());
  if (FManaged) {
    // Asked before mapping, most managers show it full screen from the
    // start; the others hear it again once it is mapped.
    const Atom fullscreen = AtomNamed(display, "_NET_WM_STATE_FULLSCREEN");
    XChangeProperty(display, Id(), AtomNamed(display, "_NET_WM_STATE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&fullscreen), 1);
  }
  XMapRaised(display, Id());
  FCheckPlaceAt = TClock::now() + PlaceCheckDelay;
}

bool TFullscreenWindow::ManagerCanCover() const {
  return saver::ChooseCover(WindowManagerRuns(FDisplay, FTrap), FMonitors.size(),
                            WindowManagerSupports(FDisplay, "_NET_WM_FULLSCREEN_MONITORS")) ==
         saver::TCoverWay::Manager;
}

void TFullscreenWindow::AskFullScreen() {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = Id();
  message.xclient.message_type = AtomNamed(FDisplay, "_NET_WM_STATE");
  message.xclient.format = 32;
  message.xclient.data.l[0] = AddState;
  message.xclient.data.l[1] = static_cast<long>(AtomNamed(FDisplay, "_NET_WM_STATE_FULLSCREEN"));
  message.xclient.data.l[2] = 0;
  message.xclient.data.l[3] = FromApplication;
  XSendEvent(FDisplay, DefaultRootWindow(FDisplay), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

void TFullscreenWindow::AskToSpanMonitors() {
  if (!FManaged || FMonitors.size() < 2) {
    return;
  }
  const saver::TSpanningMonitors span = saver::SpanningMonitors(FMonitors);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = Id();
  message.xclient.message_type = AtomNamed(FDisplay, "_NET_WM_FULLSCREEN_MONITORS");
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(span.Top);
  message.xclient.data.l[1] = static_cast<long>(span.Bottom);
  message.xclient.data.l[2] = static_cast<long>(span.Left);
  message.xclient.data.l[3] = static_cast<long>(span.Right);
  message.xclient.data.l[4] = FromApplication;
  XSendEvent(FDisplay, DefaultRootWindow(FDisplay), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

std::optional<rain::TRect> TFullscreenWindow::Place() const {
  XWindowAttributes attributes;
  int left = 0;
  int top = 0;
  Window child = 0;
  std::optional<rain::TRect> place;
  FTrap.Quietly([&] {
    if (XGetWindowAttributes(FDisplay, Id(), &attributes) != 0 &&
        attributes.map_state == IsViewable &&
        XTranslateCoordinates(FDisplay, Id(), DefaultRootWindow(FDisplay), 0, 0, &left, &top,
                              &child)) {
      place = rain::TRect{left, top, left + attributes.width, top + attributes.height};
    }
  });
  return place;
}

void TFullscreenWindow::CheckPlace() {
  const rain::TRect wanted = FManaged ? saver::CoveringRect(FMonitors) : FRoot;
  if (Place() == wanted) {
    return;
  }
  if (FManaged) {
    // The manager did not make it full screen (or tiled it): cover the
    // screen without it.
    LeaveManager();
    return;
  }
  MoveResize(FDisplay, Id(), FRoot);
  RaiseUnlessHandedOff();
}

void TFullscreenWindow::LeaveManager() {
  FManaged = false;
  FViewable = false;
  FGrab.WindowHidden();
  FCheckPlaceAt.reset();
  XWithdrawWindow(FDisplay, Id(), DefaultScreen(FDisplay));
  FCoverByItselfAt = TClock::now() + LetGoDelay;
}

void TFullscreenWindow::CoverByItself() {
  FCoverByItselfAt.reset();
  const Window root = DefaultRootWindow(FDisplay);
  FTrap.Quietly([&] {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(FDisplay, Id(), CWOverrideRedirect, &attributes);
    // Out of a frame a manager has not taken away.
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(FDisplay, Id(), &rootReturn, &parent, &children, &count) != 0) {
      if (children != nullptr) {
        XFree(children);
      }
      if (parent != root) {
        XReparentWindow(FDisplay, Id(), root, FRoot.Left, FRoot.Top);
      }
    }
    MoveResize(FDisplay, Id(), FRoot);
    XMapWindow(FDisplay, Id());
    RaiseUnlessHandedOff();
  });
  FCheckPlaceAt = TClock::now() + PlaceCheckDelay;
}

void TFullscreenWindow::LayoutChanged() {
  std::vector<rain::TRect> monitors = ReadMonitors(FDisplay);
  const rain::TRect root = WholeRoot(FDisplay);
  if (monitors == FMonitors && root == FRoot) {
    return;
  }
  FMonitors = std::move(monitors);
  FRoot = root;
  FPointer.Restart();  // the server moves the pointer into the new layout
  if (FManaged && !ManagerCanCover()) {
    LeaveManager();
  } else if (FManaged) {
    // The manager fits its full-screen windows to the new layout itself.
    AskToSpanMonitors();
    FCheckPlaceAt = TClock::now() + PlaceCheckDelay;
  } else if (!FCoverByItselfAt) {
    MoveResize(FDisplay, Id(), FRoot);
    RaiseUnlessHandedOff();
  }
}

bool TFullscreenWindow::PointerMovedAway(int x, int y) {
  if (TClock::now() < FPointerSettlesAt) {
    // Not to be trusted: the first position after it settles is the start.
    FPointer.Restart();
    return false;
  }
  return FPointer.MovedAway(x, y);
}

bool TFullscreenWindow::AwaitRelease(const XEvent& press) {
  // Ended once the key or the button is let go: its release, sent to
  // whichever window had it after the saver, could act there (a click acts
  // on the button's release).
  if (!FEndBy) {
    FEndBy = TClock::now() + ReleaseWait;
    FEndingRelease = press.type == KeyPress ? KeyRelease : ButtonRelease;
    FEndingCode = press.type == KeyPress ? press.xkey.keycode : press.xbutton.button;
  }
  return false;
}

void TFullscreenWindow::RaiseUnlessHandedOff() {
  if (!FHandedOff) {
    XRaiseWindow(FDisplay, Id());
  }
}

void TFullscreenWindow::TakeFocus() {
  FTrap.Quietly([&] { XSetInputFocus(FDisplay, Id(), RevertToParent, CurrentTime); });
}

void TFullscreenWindow::Shown(TClock::time_point now) {
  FViewable = true;
  if (FHandedOff) {
    return;  // the locker's keyboard and pointer, and its focus
  }
  // The focus first: a grab taken over another window's focus would
  // leave that window the focus once the grab ends.
  TakeFocus();
  FGrab.WindowShown(now);
}

bool TFullscreenWindow::EndsOn(XEvent event) {
  if (TakeMonitorEvent(event, FRandrEventBase)) {
    LayoutChanged();
    return false;
  }
  if (event.xany.window != Id()) {
    return false;
  }
  switch (event.type) {
    case KeyPress:
    case ButtonPress:  // the wheel's turns come as buttons 4 to 7
      FReport.Reached();
      return AwaitRelease(event);
    case KeyRelease:
    case ButtonRelease:
      return FEndBy && event.type == FEndingRelease &&
             (event.type == KeyRelease ? event.xkey.keycode : event.xbutton.button) == FEndingCode;
    case MotionNotify:
      FReport.Reached();  // however small the movement
      return PointerMovedAway(event.xmotion.x_root, event.xmotion.y_root);
    case EnterNotify:
      // Mapped under the pointer, the window hears where it stands, as a
      // window on Windows hears its first WM_MOUSEMOVE. Not under XWayland:
      // its server knows only where the pointer last was over one of its
      // windows, and learns the real place from the compositor, as a
      // motion, once the window has it.
      return !FOnXWayland && PointerMovedAway(event.xcrossing.x_root, event.xcrossing.y_root);
    case Expose:
      if (!FViewable) {
        Shown(TClock::now());
      }
      return false;
    case VisibilityNotify:
      if (!FViewable) {
        Shown(TClock::now());
      }
      // Another window came over it: back on top, unless a locker has it.
      FRaiseWanted =
          FRaiseWanted || (!FHandedOff && event.xvisibility.state != VisibilityUnobscured);
      return false;
    case MapNotify:
      if (FManaged) {
        AskFullScreen();
        AskToSpanMonitors();
      }
      return false;
    case UnmapNotify:
      FViewable = false;
      FGrab.WindowHidden();
      return false;
    case ReparentNotify:
      // Let go by the manager it left: shown on its own at once.
      if (FCoverByItselfAt && event.xreparent.parent == DefaultRootWindow(FDisplay)) {
        CoverByItself();
      }
      return false;
    case ConfigureNotify: {
      // Moved or resized by someone: seen to once it settles.
      if (!FCheckPlaceAt && !FCoverByItselfAt) {
        FCheckPlaceAt = TClock::now() + PlaceCheckDelay;
      }
      const XConfigureEvent& e = event.xconfigure;
      const rain::TRect geometry{e.x, e.y, e.x + e.width, e.y + e.height};
      if (FOnXWayland && geometry != FGeometry) {
        // XWayland reckons pointer positions from where it has the window,
        // and for a moment after a manager moved it, from where it was:
        // they jump without any movement. (A real X server knows where the
        // pointer is.)
        FPointerSettlesAt = TClock::now() + PointerSettleTime;
      }
      FGeometry = geometry;
      return false;
    }
    case FocusOut:
      if (event.xfocus.detail == NotifyInferior) {
        return false;
      }
      if (event.xfocus.mode == NotifyUngrab) {
        // Its own keyboard grab has ended (its frame was unmapped).
        FGrab.WindowHidden();
      }
      // With the keyboard held, keys come to it wherever the focus is.
      FFocusWanted = !FGrab.KeyboardHeld() && !FHandedOff;
      return false;
    default:
      return false;
  }
}

void TFullscreenWindow::HandOff() {
  FHandedOff = true;
  FRaiseWanted = false;
  FFocusWanted = false;
  FGrab.LetGo();
}

bool TFullscreenWindow::TimeReached(TClock::time_point now) {
  if (FEndBy && now >= *FEndBy) {
    return true;
  }
  FGrab.TimeReached(now);
  if (FCoverByItselfAt && now >= *FCoverByItselfAt) {
    CoverByItself();
  }
  if (FCheckPlaceAt && now >= *FCheckPlaceAt) {
    FCheckPlaceAt.reset();
    CheckPlace();
  }
  if ((FRaiseWanted || FFocusWanted) && now >= FLastRepair + RepairInterval) {
    FLastRepair = now;
    if (FRaiseWanted) {
      XRaiseWindow(FDisplay, Id());
    }
    if (FFocusWanted && FViewable) {
      TakeFocus();
    }
    FRaiseWanted = false;
    FFocusWanted = false;
  }
  return false;
}

TClock::time_point TFullscreenWindow::Deadline() const {
  TClock::time_point deadline = FGrab.Deadline();
  if (FEndBy) {
    deadline = std::min(deadline, *FEndBy);
  }
  if (FCoverByItselfAt) {
    deadline = std::min(deadline, *FCoverByItselfAt);
  }
  if (FCheckPlaceAt) {
    deadline = std::min(deadline, *FCheckPlaceAt);
  }
  if (FRaiseWanted || FFocusWanted) {
    deadline = std::min(deadline, FLastRepair + RepairInterval);
  }
  return deadline;
}

}  // namespace x11
