#pragma once

#include "x11/xlib.h"

#include "x11/handles.h"

namespace x11 {

// One saver per screen: the first one owns the selection
// _VIMB_SAVER_S<screen>, as window managers own WM_S<screen>; a second
// finds it owned and leaves. Ownership ends with the owner's connection.
class TSaverSelection {
 public:
  explicit TSaverSelection(Display* display);

  // Whether this program owns it (no other saver ran on the screen).
  bool Owned() const { return FOwned; }

 private:
  TWindowHandle FOwner;
  bool FOwned = false;
};

}  // namespace x11
