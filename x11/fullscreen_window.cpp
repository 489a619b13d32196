#include "x11/fullscreen_window.h"

#include <algorithm>

#include "saver/covering_rect.h"
#include "saver/spanning_monitors.h"
#include "x11/monitors.h"
#include "x11/window_name.h"

namespace x11 {

namespace {

constexpr long InputMask = KeyPressMask | ButtonPressMask | PointerMotionMask | FocusChangeMask;
// EWMH: a message's source, 1 for a normal application.
constexpr long FromApplication = 1;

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

}  // namespace

TFullscreenWindow::TFullscreenWindow(Display* display, TErrorTrap& trap)
    : FDisplay(display),
      FRandrEventBase(WatchMonitors(display)),
      FMonitors(ReadMonitors(display)),
      FBlankCursor(BlankCursor(display)) {
  // A manager that cannot stretch a full-screen window over several
  // monitors would leave all but one uncovered.
  FManaged =
      WindowManagerRuns(display, trap) &&
      (FMonitors.size() == 1 || WindowManagerSupports(display, "_NET_WM_FULLSCREEN_MONITORS"));
  const int screen = DefaultScreen(display);
  FRoot = WholeRoot(display);
  const rain::TRect area = FManaged ? saver::CoveringRect(FMonitors) : FRoot;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = StructureNotifyMask | ExposureMask | InputMask;
  attributes.cursor = FBlankCursor.Get();
  attributes.override_redirect = FManaged ? False : True;
  FWindow = TWindowHandle(
      display,
      XCreateWindow(display, RootWindow(display, screen), area.Left, area.Top,
                    static_cast<unsigned>(area.Right - area.Left),
                    static_cast<unsigned>(area.Bottom - area.Top), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWEventMask | CWCursor | CWOverrideRedirect,
                    &attributes));
  NameWindow(display, Id());
  if (FManaged) {
    // Asked before mapping, the manager shows it full screen from the start.
    const Atom fullscreen = AtomNamed(display, "_NET_WM_STATE_FULLSCREEN");
    XChangeProperty(display, Id(), AtomNamed(display, "_NET_WM_STATE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&fullscreen), 1);
  }
  XMapRaised(display, Id());
  AskToSpanMonitors();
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

void TFullscreenWindow::Cover() {
  if (FManaged) {
    // The manager fits its full-screen windows to the new layout itself.
    AskToSpanMonitors();
    return;
  }
  XMoveResizeWindow(FDisplay, Id(), FRoot.Left, FRoot.Top,
                    static_cast<unsigned>(FRoot.Right - FRoot.Left),
                    static_cast<unsigned>(FRoot.Bottom - FRoot.Top));
  XRaiseWindow(FDisplay, Id());
}

void TFullscreenWindow::TakeFocus() {
  XSetInputFocus(FDisplay, Id(), RevertToParent, CurrentTime);
  FWantsFocus = false;
  if (FPointerSeen) {
    return;
  }
  // The first position the pointer rule sees is where the pointer stands now.
  Window root = 0;
  Window child = 0;
  int x = 0;
  int y = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned buttons = 0;
  if (XQueryPointer(FDisplay, Id(), &root, &child, &x, &y, &windowX, &windowY, &buttons)) {
    FPointer.MovedAway(x, y);
  }
  FPointerSeen = true;
}

bool TFullscreenWindow::EndsOn(XEvent event) {
  if (TakeMonitorEvent(event, FRandrEventBase)) {
    std::vector<rain::TRect> monitors = ReadMonitors(FDisplay);
    const rain::TRect root = WholeRoot(FDisplay);
    if (monitors != FMonitors || root != FRoot) {
      FMonitors = std::move(monitors);
      FRoot = root;
      Cover();
      FPointer.Restart();
    }
    return false;
  }
  switch (event.type) {
    case KeyPress:
    case ButtonPress:  // the wheel's turns come as buttons 4 to 7
      return event.xany.window == Id();
    case MotionNotify:
      return event.xmotion.window == Id() &&
             FPointer.MovedAway(event.xmotion.x_root, event.xmotion.y_root);
    case Expose:
      // Exposed, the window is viewable: the focus can go to it.
      if (event.xexpose.window == Id() && FWantsFocus) {
        TakeFocus();
      }
      return false;
    case FocusOut:
      if (event.xfocus.window == Id() && event.xfocus.detail != NotifyInferior) {
        FWantsFocus = true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace x11
