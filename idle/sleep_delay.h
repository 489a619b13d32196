#pragma once

#include <functional>

#include "idle/bus_handles.h"
#include "idle/event_loop.h"
#include "saver/file_descriptor.h"

namespace idle {

// Time to lock the screen before the machine sleeps: while it lives it
// holds a logind delay lock for "sleep", so logind waits (up to its
// InhibitDelayMaxSec) once it announces sleep with PrepareForSleep(true).
// Then `beforeSleep` runs; Release() lets logind go on (once the lock is up,
// or at once when locking failed). On resume, PrepareForSleep(false), it
// takes the delay again for the next sleep.
//
// Without a system bus it does nothing, and says so once.
class TSleepDelay {
 public:
  // What `beforeSleep` throws ends the loop.
  TSleepDelay(TEventLoop& loop, sd_bus* systemBus, std::function<void()> beforeSleep);
  TSleepDelay(const TSleepDelay&) = delete;
  TSleepDelay& operator=(const TSleepDelay&) = delete;

  // Gives the delay lock back (nothing when none is held).
  void Release() { FInhibitor.Reset(); }

 private:
  // Asks logind for the delay lock; a newer question replaces one under way.
  void Take();

  TEventLoop& FLoop;
  sd_bus* FBus;
  std::function<void()> FBeforeSleep;
  saver::TFileDescriptor FInhibitor;
  bool FRefusalTold = false;
  unique_bus_slot FSleepWatch;
  unique_bus_slot FOwnerWatch;
  unique_bus_slot FTaking;
};

}  // namespace idle
