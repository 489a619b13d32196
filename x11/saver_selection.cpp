#include "x11/saver_selection.h"

#include <string>

namespace x11 {

TSaverSelection::TSaverSelection(Display* display) {
  const int screen = DefaultScreen(display);
  const std::string name = "_VIMB_SAVER_S" + std::to_string(screen);
  const Atom selection = XInternAtom(display, name.c_str(), False);
  // An unmapped window of its own holds it, whatever becomes of the saver's.
  FOwner = TWindowHandle(
      display, XCreateSimpleWindow(display, RootWindow(display, screen), -1, -1, 1, 1, 0, 0, 0));
  // The server held between the look and the claim: two savers started at
  // once cannot both find it free.
  XGrabServer(display);
  if (XGetSelectionOwner(display, selection) == None) {
    XSetSelectionOwner(display, selection, FOwner.Get(), CurrentTime);
  }
  FOwned = XGetSelectionOwner(display, selection) == FOwner.Get();
  XUngrabServer(display);
  XFlush(display);
}

}  // namespace x11
