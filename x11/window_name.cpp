/*
 * Writes the same title in the old and the UTF-8 property, then the class hint.
 */
#include "x11/window_name.h"

#include <cstring>

namespace x11 {

namespace {

constexpr const char* Title = "Tazel's Morvix";

}  // namespace

void NameWindow(Display* display, Window window) {
  XStoreName(display, window, Title);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(Title),
                  static_cast<int>(std::strlen(Title)));
  // XClassHint takes non-const pointers, hence local arrays; Xlib copies them into the property
  // during the call.
  char name[] = "vimb";
  char className[] = "Vimb";
  XClassHint hint{name, className};
  XSetClassHint(display, window, &hint);
}

}  // namespace x11
