#pragma once

#include "x11/xlib.h"

#include <optional>
#include <vector>

#include "rain/draw_surface.h"
#include "saver/input_report.h"
#include "saver/mouse_start.h"
#include "x11/error_trap.h"
#include "x11/handles.h"
#include "x11/input_grab.h"
#include "x11/window_events.h"

namespace x11 {

// The saver's own window over every monitor, as a screen saver shows:
// full screen through the window manager (EWMH), spanning every monitor
// where there are several; with no window manager, one that cannot span
// the monitors, or one that does not make it full screen, a window no
// manager touches (override-redirect) over the whole root. It hides the
// pointer, holds the keyboard and the pointer, stays above other windows,
// covers the new layout when the monitors change, and keeps the saver's
// input rules, telling `report` of each key, button and movement they see.
class TFullscreenWindow {
 public:
  TFullscreenWindow(Display* display, TErrorTrap& trap, saver::TInputReport& report);

  Window Id() const { return FWindow.Get(); }
  // Takes any event of the display; true when it ends the saver: a key, a
  // button or the wheel let go, or the pointer moved too far.
  bool EndsOn(XEvent event);

  // What it does in its own time: grabs tried again, the window manager's
  // placement checked, the window raised or given the focus again. True
  // when it ends the saver: a key or button pressed and held too long.
  bool TimeReached(TClock::time_point now);
  // When it next wants TimeReached, or TClock::time_point::max().
  TClock::time_point Deadline() const;

  // A screen locker is about to start over it: it lets go of the keyboard
  // and the pointer and stays under whatever comes over it (neither raised
  // nor given the focus again), still drawing, until it is ended, by a
  // signal or by input that still reaches it.
  void HandOff();

 private:
  void LayoutChanged();
  void Shown(TClock::time_point now);
  void TakeFocus();
  // Over every other window, unless a screen locker has been given the top.
  void RaiseUnlessHandedOff();
  // The saver's pointer rule, given a position on the root.
  bool PointerMovedAway(int x, int y);
  // A key or a button pressed: the saver ends on its release.
  bool AwaitRelease(const XEvent& press);
  void AskFullScreen();
  void AskToSpanMonitors();
  void CheckPlace();
  void LeaveManager();
  void CoverByItself();
  bool ManagerCanCover() const;
  // Where it lies on the root; nothing while it is not viewable.
  std::optional<rain::TRect> Place() const;

  Display* FDisplay;
  TErrorTrap& FTrap;
  saver::TInputReport& FReport;
  int FRandrEventBase = -1;
  std::vector<rain::TRect> FMonitors;
  rain::TRect FRoot;
  // The window's place and size as its last ConfigureNotify gave them, and
  // until when after it changed pointer positions count for nothing.
  rain::TRect FGeometry;
  TClock::time_point FPointerSettlesAt;
  // Placed by a window manager; else override-redirect over the root.
  bool FManaged = false;
  bool FViewable = false;
  // The X server is XWayland (its crossing events' positions may be stale).
  bool FOnXWayland = false;
  saver::TMouseStart FPointer;
  TCursorHandle FBlankCursor;
  TWindowHandle FWindow;
  TInputGrab FGrab;
  // When to see whether the window covers what it should.
  std::optional<TClock::time_point> FCheckPlaceAt;
  // Withdrawn from the window manager: when to show it on its own at the
  // latest (a manager that reparents gives it back to the root first).
  std::optional<TClock::time_point> FCoverByItselfAt;
  // Another window came over it, or took the focus: raise it, take the
  // focus again, not more often than every RepairInterval.
  bool FRaiseWanted = false;
  bool FFocusWanted = false;
  TClock::time_point FLastRepair;
  // Handed off to a screen locker: it no longer claims the top or the input.
  bool FHandedOff = false;
  // A key or button pressed: the saver ends on its release, or by then.
  std::optional<TClock::time_point> FEndBy;
  int FEndingRelease = 0;
  unsigned FEndingCode = 0;
};

}  // namespace x11
