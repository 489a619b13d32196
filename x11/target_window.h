#pragma once

#include "x11/xlib.h"

#include <memory>

#include "saver/input_report.h"
#include "saver/options.h"
#include "x11/draw_target.h"
#include "x11/error_trap.h"
#include "x11/fullscreen_window.h"
#include "x11/handles.h"

namespace x11 {

// The window the options name: the root (or the virtual root), a window
// someone else made, or one of the program's own (a plain one or one over
// every monitor), made and shown here.
class TTargetWindow {
 public:
  // Throws TProgramError when the named window does not exist. The window
  // over every monitor tells `report` of the input that reaches it.
  TTargetWindow(Display* display, const saver::TOptions& options, TErrorTrap& trap,
                saver::TInputReport& report);

  const TDrawTarget& Target() const { return FTarget; }
  // The program's own window takes the keys and its close button.
  bool IsOwn() const { return FOwn.Get() != 0; }
  Atom DeleteMessage() const { return FDeleteMessage; }
  // The window over every monitor, with its input rules; null otherwise.
  TFullscreenWindow* Fullscreen() const { return FFullscreen.get(); }

 private:
  void MakeOwn(Display* display);
  void Describe(Display* display, Window window);

  TWindowHandle FOwn;
  std::unique_ptr<TFullscreenWindow> FFullscreen;
  TDrawTarget FTarget;
  Atom FDeleteMessage = None;
};

}  // namespace x11
