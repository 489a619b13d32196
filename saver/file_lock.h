#pragma once

#include <string>

namespace saver {

// A lock on a file (flock), held while the object lives and let go by the
// system however the process ends, so a killed holder leaves nothing stale:
// one saver per compositor, one idle service per session.
class TFileLock {
 public:
  // Makes the file if needed (mode 0600). Throws TProgramError when it
  // cannot be made or locked for another reason than another holder.
  explicit TFileLock(const std::string& path);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // False when another process holds it.
  bool Held() const { return FHeld; }

 private:
  int FFd = -1;
  bool FHeld = false;
};

}  // namespace saver
