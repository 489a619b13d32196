#pragma once

#include "x11/xlib.h"

#include "saver/retry_schedule.h"
#include "x11/window_events.h"

namespace x11 {

// The keyboard and the pointer held by the saver's window while it shows,
// as display-locking programs hold them: every key and button, whichever
// window has the focus or lies under the pointer, comes to it, and the
// pointer shows the window's (blank) cursor everywhere. While another
// program holds either, tried again for a while; if it never succeeds, one
// line on stderr says so and the saver goes on without.
class TInputGrab {
 public:
  TInputGrab(Display* display, Window window, Cursor cursor);

  // The window has become viewable (again): takes both.
  void WindowShown(TClock::time_point now);
  // Unmapped, the window has lost both; or the keyboard's grab has ended.
  void WindowHidden();
  // Lets go of both for good: a screen locker takes them next.
  void LetGo();
  bool KeyboardHeld() const { return FKeyboard; }

  void TimeReached(TClock::time_point now);
  // The next try, or TClock::time_point::max().
  TClock::time_point Deadline() const;

 private:
  bool Take();

  Display* FDisplay;
  Window FWindow;
  Cursor FCursor;
  bool FKeyboard = false;
  bool FPointer = false;
  bool FLetGo = false;
  saver::TRetrySchedule FRetry;
};

}  // namespace x11
