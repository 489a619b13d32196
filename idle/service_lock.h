#pragma once

#include <string>

#include <sys/types.h>

#include "saver/file_lock.h"

namespace idle {

// Where the lock that keeps one service per session lies: beside the
// compositor's socket on Wayland, else in the runtime folder under the X
// display's name (its screen number left out: one service covers every
// screen). Any argument may be null (unset).
std::string ServiceLockPath(const char* waylandDisplay, const char* display, const char* runtimeDir,
                            uid_t uid);

// The lock itself, in its folder (made 0700 when it is the fallback in /tmp).
class TServiceLock {
 public:
  explicit TServiceLock(const std::string& path);
  bool Held() const { return FLock.Held(); }

 private:
  static const std::string& WithFolder(const std::string& path);
  saver::TFileLock FLock;
};

}  // namespace idle
