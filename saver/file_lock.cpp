/*
 * Opens a file and tries an flock on it without waiting; another holder is a normal result told by
 * Held(), while other failures throw.
 */
#include "saver/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "saver/program_error.h"

namespace saver {

TFileLock::TFileLock(const std::string& path) {
  FFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (FFd < 0) {
    throw TProgramError("cannot open " + path + ": " + std::strerror(errno), StatusFailure);
  }
  FHeld = flock(FFd, LOCK_EX | LOCK_NB) == 0;
  if (!FHeld && errno != EWOULDBLOCK) {
    // Read before close can change errno; the close is needed because a constructor that throws
    // gets no destructor call.
    const std::string reason = std::strerror(errno);
    close(FFd);
    throw TProgramError("cannot lock " + path + ": " + reason, StatusFailure);
  }
}

TFileLock::~TFileLock() {
  close(FFd);
}

}  // namespace saver
