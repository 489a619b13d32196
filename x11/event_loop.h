#pragma once

#include "x11/xlib.h"

#include "saver/hand_off_signal.h"
#include "x11/error_trap.h"
#include "x11/target_window.h"
#include "x11/window_events.h"

namespace x11 {

// The one loop: sleeps in poll() on the X connection until an event or the
// next deadline of the window (or of the window over every monitor), and turns X events into
// IWindowEvents calls. Sends what was drawn once per wake-up. Signals end the process by themselves
// (saver::EndOnSignals); the hand-off to a screen locker (SIGUSR1) wakes it too.
class TEventLoop {
 public:
  // `handOff`: null where there is nothing to hand off (no window over
  // every monitor).
  TEventLoop(Display* display, const TTargetWindow& window, TErrorTrap& trap,
             saver::THandOffSignal* handOff);

  // Until the window has ended. Throws TProgramError for an X error, unless
  // it came from drawing into a window that has gone.
  void Run(IWindowEvents& events);

 private:
  void Dispatch(const XEvent& event, IWindowEvents& events);
  void CheckErrors(IWindowEvents& events);

  Display* FDisplay;
  const TTargetWindow& FWindow;
  TErrorTrap& FTrap;
  saver::THandOffSignal* FHandOff;
  int FWidth;
  int FHeight;
  Atom FProtocols;
};

}  // namespace x11
