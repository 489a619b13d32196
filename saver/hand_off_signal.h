#pragma once

#include "saver/file_descriptor.h"

namespace saver {

// SIGUSR1, by which vimb --idle tells the saver that a screen locker is
// about to start over it: the saver lets the locker have the keyboard and
// the pointer, and shows on under it until the service ends it. The signal
// only marks a pipe, so a loop asleep in poll() wakes at once: poll Fd()
// and ask Take(). One object at a time.
class THandOffSignal {
 public:
  // Catches SIGUSR1 (unblocked, whatever the parent left). Throws
  // TProgramError when the pipe cannot be made.
  THandOffSignal();
  // A hand-off that comes after the object ends is ignored: it must not end
  // the process by the signal's default action.
  ~THandOffSignal();
  THandOffSignal(const THandOffSignal&) = delete;
  THandOffSignal& operator=(const THandOffSignal&) = delete;

  // Readable once the signal has come.
  int Fd() const { return FRead.Get(); }
  // True when the signal came since the last call.
  bool Take();

 private:
  TFileDescriptor FRead;
  TFileDescriptor FWrite;
};

// On a compositor the saver holds no grabs to hand off: SIGUSR1 changes
// nothing there, and must not end it either.
void IgnoreHandOff();

}  // namespace saver
