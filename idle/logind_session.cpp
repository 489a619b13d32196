/*
 * Finds this service's session on the system bus with blocking calls at construction, then follows
 * its lock state through asynchronous ones. The signals, logind's coming and going and the answers
 * to property reads all end in Set(), which tells the owner only of real changes. Lock requests
 * take a separate path: the Lock signal goes straight to its callback and leaves the stored hint
 * alone. The session's path is looked up once and kept, and when it is empty nothing is watched.
 */
#include "idle/logind_session.h"

#include <systemd/sd-login.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "idle/bus_calls.h"
#include "idle/logind_names.h"
#include "idle/service_log.h"

namespace idle {

namespace {

constexpr std::string_view Property = "LockedHint";

// The object path of a logind session, or empty.
std::string CallForSession(sd_bus* bus, const char* method, const char* types, const void* arg) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int result = 0;
  // `types` decides what `arg` must point to: a C string for "s", a uint32_t for anything else.
  // The call is variadic, so the value has to be passed with its real type.
  if (std::string_view(types) == "s") {
    result = sd_bus_call_method(bus, logind::Service, "/org/freedesktop/login1",
                                "org.freedesktop.login1.Manager", method, &error, &reply, "s",
                                static_cast<const char*>(arg));
  } else {
    result = sd_bus_call_method(bus, logind::Service, "/org/freedesktop/login1",
                                "org.freedesktop.login1.Manager", method, &error, &reply, "u",
                                *static_cast<const std::uint32_t*>(arg));
  }
  sd_bus_error_free(&error);
  const unique_bus_message owned(reply);
  const char* path = nullptr;
  if (result < 0 || sd_bus_message_read(reply, "o", &path) < 0) {
    return {};
  }
  // The string read belongs to the reply; returning it as std::string copies it before `owned`
  // lets the reply go.
  return path;
}

// This session as logind knows it: the one the environment names, else
// the user's graphical session, else the one this process belongs to (a
// service started by systemd --user belongs to none).
std::string SessionPath(sd_bus* bus) {
  const char* id = std::getenv("XDG_SESSION_ID");
  // An empty variable counts as unset, and an id logind does not know falls through to the next
  // way.
  if (id != nullptr && *id != '\0') {
    if (auto path = CallForSession(bus, "GetSession", "s", id); !path.empty()) {
      return path;
    }
  }
  char* display = nullptr;
  if (sd_uid_get_display(getuid(), &display) >= 0) {
    const std::unique_ptr<char, decltype(&std::free)> owned(display, &std::free);
    if (auto path = CallForSession(bus, "GetSession", "s", display); !path.empty()) {
      return path;
    }
  }
  const auto pid = static_cast<std::uint32_t>(getpid());
  return CallForSession(bus, "GetSessionByPID", "u", &pid);
}

}  // namespace

TLogindSession::TLogindSession(TEventLoop& loop, sd_bus* system,
                               std::function<void()> lockedHintChanged,
                               std::function<void()> lockAsked)
    : FLoop(loop),
      FBus(system),
      FLockedHintChanged(std::move(lockedHintChanged)),
      FLockAsked(std::move(lockAsked)),
      FPath(SessionPath(FBus)) {
  // Known() then stays false and so does LockedHint(); Lock() must not be called, as it would have
  // no object path.
  if (FPath.empty()) {
    Log("logind knows no session of this service: its lock is not followed");
    return;
  }
  // logind sends this signal for its Lock method too, so a call of Lock() here can come back
  // through FLockAsked.
  FLockWatch = MatchSignal(FLoop, FBus, logind::Service, FPath.c_str(), logind::SessionInterface,
                           "Lock", [this](sd_bus_message*) { FLockAsked(); });
  FPropertiesWatch = MatchRule(FLoop, FBus,
                               "type='signal',sender='org.freedesktop.login1',path='" + FPath +
                                   "',interface='org.freedesktop.DBus.Properties',"
                                   "member='PropertiesChanged',arg0='" +
                                   logind::SessionInterface + "'",
                               [this](sd_bus_message* m) { PropertiesChanged(m); });
  FOwnerWatch = FollowOwner(FLoop, FBus, logind::Service, [this](const std::string& owner) {
    if (owner.empty()) {
      // Drops a question under way, so that its answer cannot change the state after the owner has
      // gone.
      FRead.reset();
      Set(false);
    } else {
      ReadAgain();  // logind came back
    }
  });
  // Asked after the watches are set up, so a change during the read still arrives as a signal.
  ReadAgain();  // locked before the service started
}

void TLogindSession::Lock(std::function<void(const std::string& error)> failed) {
  const unique_bus_message call =
      NewMethodCall(FBus, logind::Service, FPath.c_str(), logind::SessionInterface, "Lock");
  // The empty slot goes in first, so the callback can hold its place in the list. List iterators
  // stay valid while other calls come and go, so several can be pending at once.
  const auto pending = FLockCalls.emplace(FLockCalls.end());
  *pending = CallAsync(FLoop, FBus, call.get(),
                       [this, pending, failed = std::move(failed)](sd_bus_message* reply) {
                         const sd_bus_error* error = sd_bus_message_get_error(reply);
                         std::string text;
                         if (error != nullptr) {
                           // An error may carry no message; its name is then the text.
                           text = error->message != nullptr ? error->message : error->name;
                         }
                         FLockCalls.erase(pending);
                         if (error != nullptr) {
                           failed(text);
                         }
                       });
}

void TLogindSession::ReadAgain() {
  const unique_bus_message call =
      NewPropertyGet(FBus, logind::Service, FPath.c_str(), logind::SessionInterface, Property);
  FRead = CallAsync(FLoop, FBus, call.get(), [this](sd_bus_message* reply) {
    // sd-bus reads a D-Bus boolean into an int, so a bool here would be too small.
    int locked = 0;
    // No logind (or one without the property): not locked.
    const bool read = !sd_bus_message_is_method_error(reply, nullptr) &&
                      sd_bus_message_read(reply, "v", "b", &locked) >= 0;
    FRead.reset();
    Set(read && locked != 0);
  });
}

void TLogindSession::Set(bool locked) {
  if (locked != FLockedHint) {
    // Stored before the callback, which thus sees the new value in LockedHint(). From the initial
    // false, answers of false, true, true call it once.
    FLockedHint = locked;
    FLockedHintChanged();
  }
}

// logind sends the new value, or only the property's name among the
// invalidated ones: then it is read again.
void TLogindSession::PropertiesChanged(sd_bus_message* signal) {
  const bool invalidated = ReadPropertiesChanged(
      signal, Property,
      [this](sd_bus_message* atVariant) {
        int locked = 0;
        // Unlike a failed read in ReadAgain(), which counts as not locked, a value of the wrong
        // type here throws.
        ThrowOnBusError(sd_bus_message_read(atVariant, "v", "b", &locked),
                        "logind's PropertiesChanged");
        // An answer still on its way left logind after this signal: newer.
        Set(locked != 0);
      },
      "logind's PropertiesChanged");
  if (invalidated) {
    ReadAgain();
  }
}

}  // namespace idle
