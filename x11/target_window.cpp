#include "x11/target_window.h"

#include "x11/xlib.h"

#include <cstdio>

#include "saver/program_error.h"
#include "x11/window_name.h"

namespace x11 {

namespace {

constexpr unsigned OwnWidth = 800;
constexpr unsigned OwnHeight = 600;

// Desktops that draw their background in a window of their own name it in
// the __SWM_VROOT property of that window, a child of the root.
Window VirtualRoot(Display* display, Window root) {
  const Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
  Window rootReturn = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = root;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) {
    return root;
  }
  // Stops at the first child that carries a valid property; with none, found is still the root.
  for (unsigned i = 0; i < count && found == root; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, children[i], vroot, 0, 1, False, XA_WINDOW, &type, &format,
                           &items, &after, &value) == Success &&
        value != nullptr) {
      // Xlib returns format 32 items as longs, even where a long has 64 bits, so the value can be
      // read as a Window.
      if (type == XA_WINDOW && format == 32 && items == 1) {
        found = *reinterpret_cast<Window*>(value);
      }
      // Freed whatever its type: a property of another type still comes with a buffer.
      XFree(value);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

}  // namespace

TTargetWindow::TTargetWindow(Display* display, const saver::TOptions& options, TErrorTrap& trap,
                             saver::TInputReport& report) {
  const Window root = DefaultRootWindow(display);
  switch (options.Target) {
    case saver::TTarget::OwnWindow:
      MakeOwn(display);
      return;
    case saver::TTarget::Fullscreen:
      FFullscreen = std::make_unique<TFullscreenWindow>(display, trap, report);
      Describe(display, FFullscreen->Id());
      return;
    case saver::TTarget::Root:
      Describe(display, VirtualRoot(display, root));
      break;
    case saver::TTarget::WindowId:
      if (!trap.WindowExists(options.WindowId)) {
        char message[64];
        std::snprintf(message, sizeof message, "no window 0x%lx on the display",
                      static_cast<unsigned long>(options.WindowId));
        throw saver::TProgramError(message, saver::StatusFailure);
      }
      Describe(display, options.WindowId);
      break;
  }
  // Someone else's window: only its size, its exposures and its end matter.
  XSelectInput(display, FTarget.Id, StructureNotifyMask | ExposureMask);
}

void TTargetWindow::Describe(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    throw saver::TProgramError("cannot read the window's attributes", saver::StatusFailure);
  }
  FTarget = {window,
             attributes.visual,
             attributes.depth,
             attributes.colormap,
             XScreenNumberOfScreen(attributes.screen),
             attributes.width,
             attributes.height};
}

void TTargetWindow::MakeOwn(Display* display) {
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes;
  // Only these two fields are set, and the value mask given to XCreateWindow names just them.
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask;
  FOwn =
      TWindowHandle(display, XCreateWindow(display, RootWindow(display, screen), 0, 0, OwnWidth,
                                           OwnHeight, 0, CopyFromParent, InputOutput,
                                           CopyFromParent, CWBackPixel | CWEventMask, &attributes));
  const Window window = FOwn.Get();

  // Name, class and close protocol are set before mapping, so the window manager finds them when
  // the window appears.
  NameWindow(display, window);
  FDeleteMessage = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &FDeleteMessage, 1);

  Describe(display, window);
  XMapWindow(display, window);
}

}  // namespace x11
