#include "idle/screensaver_service.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include "idle/bus_error.h"

namespace idle {
namespace {

constexpr const char* ServiceName = "org.freedesktop.ScreenSaver";
constexpr const char* Interface = "org.freedesktop.ScreenSaver";
// Firefox calls the first, Chromium the second.
constexpr const char* Path = "/ScreenSaver";
constexpr const char* AlternatePath = "/org/freedesktop/ScreenSaver";

// Every connection that leaves the bus (its unique name loses its owner),
// and every change of the name's owner. Both matches are in place before the
// name is asked for, so no caller can leave unseen.
constexpr const char* PeerLeavingMatch =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg2=''";
constexpr const char* NameOwnerMatch =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.freedesktop.ScreenSaver'";

TScreenSaverService& Self(void* self) {
  return *static_cast<TScreenSaverService*>(self);
}

}  // namespace

TScreenSaverService::TScreenSaverService(sd_bus* session, TChanged changed,
                                         std::function<void()> userActivity)
    : FBus(session), FChanged(std::move(changed)), FUserActivity(std::move(userActivity)) {
  sd_bus_slot* slot = nullptr;
  CheckBus(sd_bus_add_match(FBus, &slot, PeerLeavingMatch, OnNameOwnerChanged, this),
           "watching callers leave the session bus");
  FPeersLeaving.reset(slot);
  CheckBus(sd_bus_add_match(FBus, &slot, NameOwnerMatch, OnNameOwnerChanged, this),
           "watching the owner of org.freedesktop.ScreenSaver");
  FNameOwner.reset(slot);
  CheckBus(sd_bus_add_object_vtable(FBus, &slot, Path, Interface, Vtable(), this),
           "serving /ScreenSaver");
  FObject.reset(slot);
  CheckBus(sd_bus_add_object_vtable(FBus, &slot, AlternatePath, Interface, Vtable(), this),
           "serving /org/freedesktop/ScreenSaver");
  FAlternateObject.reset(slot);
  CheckBus(RequestName(), "asking for org.freedesktop.ScreenSaver");
}

void TScreenSaverService::SetActive(bool active) {
  if (active == FActive) {
    return;
  }
  FActive = active;
  if (FOwnsName) {
    for (const char* path : {Path, AlternatePath}) {
      CheckBus(sd_bus_emit_signal(FBus, path, Interface, "ActiveChanged", "b", FActive ? 1 : 0),
               "sending ActiveChanged");
    }
  }
}

// Without queueing: where another program owns the name, it keeps it. A
// desktop that starts its own service after this one may take it over
// (ALLOW_REPLACEMENT), should it ask to.
int TScreenSaverService::RequestName() {
  sd_bus_slot* slot = nullptr;
  const int r = sd_bus_request_name_async(FBus, &slot, ServiceName, SD_BUS_NAME_ALLOW_REPLACEMENT,
                                          OnNameRequested, this);
  FNameRequest.reset(slot);
  return r;
}

int TScreenSaverService::OnNameRequested(sd_bus_message* reply, void* self, sd_bus_error*) {
  auto& service = Self(self);
  service.FNameRequest.reset();
  // An error, or "exists": someone else owns it, and the owner's watch
  // tells when it goes. The owner's watch also tells of success; this reply
  // may come first.
  std::uint32_t result = 0;
  if (!sd_bus_message_is_method_error(reply, nullptr) &&
      sd_bus_message_read(reply, "u", &result) >= 0 &&
      (result == 1 /* primary owner */ || result == 4 /* already owner */)) {
    service.FOwnsName = true;
  }
  return 0;
}

int TScreenSaverService::OnNameOwnerChanged(sd_bus_message* signal, void* self, sd_bus_error*) {
  auto& service = Self(self);
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (sd_bus_message_read(signal, "sss", &name, &oldOwner, &newOwner) < 0) {
    return 0;
  }
  const std::string_view changed = name;
  if (changed == ServiceName) {
    const char* unique = nullptr;
    sd_bus_get_unique_name(service.FBus, &unique);
    const bool owns = unique != nullptr && std::string_view(newOwner) == unique;
    if (service.FOwnsName && !owns && !service.FCookies.empty()) {
      // Taken over: its callers now speak to the new owner.
      service.FCookies.clear();
      service.FChanged();
    }
    service.FOwnsName = owns;
    if (*newOwner == '\0') {
      return service.RequestName();
    }
  } else if (!changed.empty() && changed.front() == ':' && *newOwner == '\0') {
    service.DropCookiesOf(std::string(changed));
  }
  return 0;
}

std::uint32_t TScreenSaverService::NewCookie() {
  do {
    ++FLastCookie;
  } while (FLastCookie == 0 || FCookies.contains(FLastCookie));
  return FLastCookie;
}

void TScreenSaverService::DropCookiesOf(const std::string& peer) {
  const bool held = !FCookies.empty();
  std::erase_if(FCookies, [&](const auto& cookie) { return cookie.second == peer; });
  if (held && FCookies.empty()) {
    FChanged();
  }
}

int TScreenSaverService::OnInhibit(sd_bus_message* call, void* self, sd_bus_error*) {
  auto& service = Self(self);
  const char* application = nullptr;
  const char* reason = nullptr;
  if (const int r = sd_bus_message_read(call, "ss", &application, &reason); r < 0) {
    return r;
  }
  const char* sender = sd_bus_message_get_sender(call);
  if (sender == nullptr) {
    return -EINVAL;
  }
  const std::uint32_t cookie = service.NewCookie();
  const bool held = !service.FCookies.empty();
  service.FCookies.emplace(cookie, sender);
  if (!held) {
    service.FChanged();
  }
  return sd_bus_reply_method_return(call, "u", cookie);
}

int TScreenSaverService::OnUnInhibit(sd_bus_message* call, void* self, sd_bus_error* error) {
  auto& service = Self(self);
  std::uint32_t cookie = 0;
  if (const int r = sd_bus_message_read(call, "u", &cookie); r < 0) {
    return r;
  }
  const char* sender = sd_bus_message_get_sender(call);
  const auto held = service.FCookies.find(cookie);
  // A cookie is its holder's: another caller cannot end it.
  if (held == service.FCookies.end() || sender == nullptr || held->second != sender) {
    return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS,
                             "No inhibit with cookie %u from this caller", cookie);
  }
  service.FCookies.erase(held);
  if (service.FCookies.empty()) {
    service.FChanged();
  }
  return sd_bus_reply_method_return(call, "");
}

int TScreenSaverService::OnGetActive(sd_bus_message* call, void* self, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "b", Self(self).FActive ? 1 : 0);
}

int TScreenSaverService::OnSimulateUserActivity(sd_bus_message* call, void* self, sd_bus_error*) {
  Self(self).FUserActivity();
  return sd_bus_reply_method_return(call, "");
}

const sd_bus_vtable* TScreenSaverService::Vtable() {
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD_WITH_NAMES("Inhibit", "ss", SD_BUS_PARAM(application_name) SD_BUS_PARAM(reason),
                               "u", SD_BUS_PARAM(cookie), OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD_WITH_NAMES("UnInhibit", "u", SD_BUS_PARAM(cookie), "", , OnUnInhibit,
                               SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD_WITH_NAMES("GetActive", "", , "b", SD_BUS_PARAM(active), OnGetActive,
                               SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("SimulateUserActivity", "", "", OnSimulateUserActivity,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL_WITH_NAMES("ActiveChanged", "b", SD_BUS_PARAM(active), 0),
      SD_BUS_VTABLE_END,
  };
  return vtable;
}

}  // namespace idle
