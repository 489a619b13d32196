#pragma once

#include "saver/file_lock.h"

namespace wayland {

// One saver per compositor: a lock on a file beside the compositor's
// socket (flock, let go by the system however the process ends, so a saver
// that was killed leaves nothing stale behind).
class TInstanceLock {
 public:
  // Throws TProgramError when the lock file cannot be made.
  TInstanceLock();

  // False when another saver holds it.
  bool Held() const { return FLock.Held(); }

 private:
  saver::TFileLock FLock;
};

}  // namespace wayland
