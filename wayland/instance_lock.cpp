#include "wayland/instance_lock.h"

#include <cstdlib>
#include <string>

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

TInstanceLock::TInstanceLock() : FLock(SocketPath() + ".vimb-saver.lock") {}

}  // namespace wayland
