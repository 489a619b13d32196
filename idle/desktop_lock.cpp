#include "idle/desktop_lock.h"

#include <systemd/sd-login.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "idle/bus_calls.h"
#include "idle/service_log.h"

namespace idle {

namespace {

constexpr const char* Logind = "org.freedesktop.login1";

// The object path of a logind session, or empty.
std::string CallForSession(sd_bus* bus, const char* method, const char* types, const void* arg) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int result = 0;
  if (std::string_view(types) == "s") {
    result =
        sd_bus_call_method(bus, Logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           method, &error, &reply, "s", static_cast<const char*>(arg));
  } else {
    result =
        sd_bus_call_method(bus, Logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           method, &error, &reply, "u", *static_cast<const std::uint32_t*>(arg));
  }
  sd_bus_error_free(&error);
  const unique_bus_message owned(reply);
  const char* path = nullptr;
  if (result < 0 || sd_bus_message_read(reply, "o", &path) < 0) {
    return {};
  }
  return path;
}

// This session as logind knows it: the one the environment names, else
// the user's graphical session, else the one this process belongs to (a
// service started by systemd --user belongs to none).
std::string SessionPath(sd_bus* bus) {
  const char* id = std::getenv("XDG_SESSION_ID");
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

TDesktopLock::TDesktopLock(TEventLoop& loop, sd_bus* sessionBus, sd_bus* systemBus,
                           TDesktopLockReports reports)
    : FLoop(loop), FSessionBus(sessionBus), FSystemBus(systemBus), FReports(std::move(reports)) {
  if (FSessionBus != nullptr) {
    FGnome = WatchActiveChanged("org.gnome.ScreenSaver");
    FFreedesktop = WatchActiveChanged("org.freedesktop.ScreenSaver");
  }
  if (FSystemBus != nullptr) {
    WatchLogind();
  }
}

unique_bus_slot TDesktopLock::WatchActiveChanged(const char* name) {
  // The bus passes the signal only from the name's owner at that moment.
  return MatchSignal(FLoop, FSessionBus, name, nullptr, name, "ActiveChanged",
                     [this, name](sd_bus_message* message) {
                       int active = 0;
                       if (sd_bus_message_read(message, "b", &active) < 0) {
                         return;
                       }
                       const char* own = nullptr;
                       sd_bus_get_unique_name(FSessionBus, &own);
                       const char* sender = sd_bus_message_get_sender(message);
                       if (own != nullptr && sender != nullptr && std::string_view(own) == sender) {
                         return;
                       }
                       if ((active != 0) == FActive) {
                         return;
                       }
                       FActive = active != 0;
                       if (FActive) {
                         FReports.Locked(std::string(name) + " ActiveChanged(true)");
                       } else {
                         FReports.Unlocked(std::string(name) + " ActiveChanged(false)");
                       }
                     });
}

void TDesktopLock::WatchLogind() {
  FSessionPath = SessionPath(FSystemBus);
  if (FSessionPath.empty()) {
    Log("logind knows no session of this service: its Lock is not followed");
    return;
  }
  FLogind =
      MatchSignal(FLoop, FSystemBus, Logind, FSessionPath.c_str(), "org.freedesktop.login1.Session",
                  "Lock", [this](sd_bus_message*) { FReports.LockAsked("logind's Lock"); });
}

std::string TDesktopLock::WhyNoLockSession() const {
  if (FSystemBus == nullptr) {
    return "there is no system bus";
  }
  if (FSessionPath.empty()) {
    return "logind knows no session of this service";
  }
  return {};
}

void TDesktopLock::LockSession(std::function<void(const std::string& error)> failed) {
  if (const std::string why = WhyNoLockSession(); !why.empty()) {
    failed(why);
    return;
  }
  const unique_bus_message call = NewMethodCall(FSystemBus, Logind, FSessionPath.c_str(),
                                                "org.freedesktop.login1.Session", "Lock");
  FLockCall = CallAsync(FLoop, FSystemBus, call.get(),
                        [this, failed = std::move(failed)](sd_bus_message* reply) {
                          const sd_bus_error* error = sd_bus_message_get_error(reply);
                          if (error != nullptr) {
                            failed(error->message != nullptr ? error->message : error->name);
                          }
                          FLockCall.reset();
                        });
}

}  // namespace idle
