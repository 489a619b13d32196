#include "wayland/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "saver/program_error.h"

namespace wayland {

namespace {

// The compositor's socket as libwayland finds it: WAYLAND_DISPLAY, a name in
// XDG_RUNTIME_DIR or a whole path.
std::string SocketPath() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const std::string name = display != nullptr && *display != '\0' ? display : "wayland-0";
  if (name.front() == '/') {
    return name;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return std::string(runtime != nullptr ? runtime : "") + "/" + name;
}

}  // namespace

TInstanceLock::TInstanceLock() {
  const std::string path = SocketPath() + ".vimb-saver.lock";
  FFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (FFd < 0) {
    throw saver::TProgramError("cannot open " + path + ": " + std::strerror(errno),
                               saver::StatusFailure);
  }
  FHeld = flock(FFd, LOCK_EX | LOCK_NB) == 0;
  if (!FHeld && errno != EWOULDBLOCK) {
    throw saver::TProgramError("cannot lock " + path + ": " + std::strerror(errno),
                               saver::StatusFailure);
  }
}

TInstanceLock::~TInstanceLock() {
  close(FFd);
}

}  // namespace wayland
