#include "x11/input_grab.h"

#include "x11/failure_report.h"

namespace x11 {

TInputGrab::TInputGrab(Display* display, Window window, Cursor cursor)
    : FDisplay(display), FWindow(window), FCursor(cursor) {}

bool TInputGrab::Take() {
  // Asynchronous modes: nothing freezes; events come to the window (owner
  // events for its own windows, which is all it has).
  if (!FKeyboard) {
    FKeyboard = XGrabKeyboard(FDisplay, FWindow, True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                GrabSuccess;
  }
  if (!FPointer) {
    constexpr unsigned PointerEvents =
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask;
    FPointer = XGrabPointer(FDisplay, FWindow, True, PointerEvents, GrabModeAsync, GrabModeAsync,
                            None, FCursor, CurrentTime) == GrabSuccess;
  }
  return FKeyboard && FPointer;
}

void TInputGrab::WindowShown(TClock::time_point now) {
  if (FLetGo) {
    return;
  }
  // Taken again even when held: a window manager that unmapped its frame
  // took the window's grabs without a word to it. A grab of one's own is
  // only renewed.
  FKeyboard = false;
  FPointer = false;
  if (Take()) {
    FRetry.Stop();
  } else if (!FRetry.Active()) {
    FRetry.Failed(now);
  }
}

void TInputGrab::WindowHidden() {
  FKeyboard = false;
  FPointer = false;
  FRetry.Stop();
}

void TInputGrab::LetGo() {
  FLetGo = true;
  if (FKeyboard) {
    XUngrabKeyboard(FDisplay, CurrentTime);
  }
  if (FPointer) {
    XUngrabPointer(FDisplay, CurrentTime);
  }
  WindowHidden();
}

void TInputGrab::TimeReached(TClock::time_point now) {
  switch (FRetry.At(now)) {
    case saver::TRetrySchedule::TStep::Wait:
      break;
    case saver::TRetrySchedule::TStep::TryAgain:
      if (Take()) {
        FRetry.Stop();
      }
      break;
    case saver::TRetrySchedule::TStep::GiveUp:
      ReportFailure(!FKeyboard ? "another program holds the keyboard; keys may go to it"
                               : "another program holds the pointer; clicks may go to it");
      break;
  }
}

TClock::time_point TInputGrab::Deadline() const {
  return FRetry.Active() ? FRetry.Next() : TClock::time_point::max();
}

}  // namespace x11
