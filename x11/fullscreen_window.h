#pragma once

#include "x11/xlib.h"

#include <vector>

#include "rain/draw_surface.h"
#include "saver/mouse_start.h"
#include "x11/error_trap.h"
#include "x11/handles.h"

namespace x11 {

// The saver's own window over every monitor, as a screen saver shows:
// full screen through the window manager (EWMH), spanning every monitor
// where there are several; with no window manager, or one that cannot span
// monitors, a window no manager touches (override-redirect) over the whole
// root. It hides the pointer, takes the keyboard focus, covers the new
// layout when the monitors change, and keeps the saver's input rules.
class TFullscreenWindow {
 public:
  TFullscreenWindow(Display* display, TErrorTrap& trap);

  Window Id() const { return FWindow.Get(); }
  // Takes any event of the display; true when it ends the saver: a key, a
  // button or the wheel, or the pointer moved too far.
  bool EndsOn(XEvent event);

 private:
  void Cover();
  void AskToSpanMonitors();
  void TakeFocus();

  Display* FDisplay;
  // Placed by a window manager; else override-redirect over the root.
  bool FManaged = false;
  // Until it holds the focus: from the start, and again after losing it
  // (a window manager that frames it unmaps it first).
  bool FWantsFocus = true;
  bool FPointerSeen = false;
  int FRandrEventBase = -1;
  std::vector<rain::TRect> FMonitors;
  rain::TRect FRoot;
  saver::TMouseStart FPointer;
  TCursorHandle FBlankCursor;
  TWindowHandle FWindow;
};

}  // namespace x11
