#pragma once

#include <string>

#include <sys/types.h>

namespace idle {

// Where the lock that keeps one service per session lies: beside the
// compositor's socket on Wayland, else in the runtime folder under the X
// display's name (its screen number left out: one service covers every
// screen). Any argument may be null (unset).
std::string ServiceLockPath(const char* waylandDisplay, const char* display, const char* runtimeDir,
                            uid_t uid);

// The lock itself (flock, let go by the system however the process ends, so
// a killed service leaves nothing stale behind).
class TServiceLock {
 public:
  // Throws TProgramError when the lock file cannot be made.
  explicit TServiceLock(const std::string& path);
  ~TServiceLock();
  TServiceLock(const TServiceLock&) = delete;
  TServiceLock& operator=(const TServiceLock&) = delete;

  // False when another service holds it.
  bool Held() const { return FHeld; }

 private:
  int FFd = -1;
  bool FHeld = false;
};

}  // namespace idle
