/*
 * Builds the path of a session's lock file from the display variables, the runtime folder and the
 * user's id, and takes that lock, with Wayland put before X and one plain name when neither is
 * set.
 */
#include "idle/service_lock.h"

#include <sys/stat.h>

namespace idle {

namespace {

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

// The display's name without its screen: ":0.1" and ":0" are one session.
std::string DisplayWithoutScreen(std::string name) {
  const auto colon = name.rfind(':');
  // The search starts at the colon, so dots in a host name stay: "box.lan:10.0" becomes
  // "box.lan:10".
  const auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
  if (colon != std::string::npos && dot != std::string::npos) {
    name.erase(dot);
  }
  for (char& c : name) {
    if (c == '/') {
      c = '_';
    }
  }
  return name;
}

}  // namespace

std::string ServiceLockPath(const char* waylandDisplay, const char* display, const char* runtimeDir,
                            uid_t uid) {
  const std::string folder =
      Set(runtimeDir) ? std::string(runtimeDir) : "/tmp/vimb-" + std::to_string(uid);
  if (Set(waylandDisplay)) {
    const std::string socket =
        waylandDisplay[0] == '/' ? std::string(waylandDisplay) : folder + "/" + waylandDisplay;
    return socket + ".vimb-idle.lock";
  }
  if (Set(display)) {
    return folder + "/vimb-idle-x11" + DisplayWithoutScreen(display) + ".lock";
  }
  return folder + "/vimb-idle.lock";
}

// Hands back the path it was given, so that the folder is made before FLock's constructor runs in
// the initialiser.
const std::string& TServiceLock::WithFolder(const std::string& path) {
  // Without a runtime folder the lock lies in a folder of the user's own.
  const auto slash = path.rfind('/');
  if (path.starts_with("/tmp/vimb-") && slash != std::string::npos) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
  return path;
}

TServiceLock::TServiceLock(const std::string& path) : FLock(WithFolder(path)) {}

}  // namespace idle
