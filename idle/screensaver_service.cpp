/*
 * Keeps a table of inhibit cookies for programs that call over the session bus, and tells its
 * owner when that table goes from empty to filled or back. Calls arrive at the static handlers,
 * which reach the object through the pointer given at registration. Two watches feed the rest: one
 * drops the cookies of connections that leave, the other follows who owns the service name and
 * asks for it when it falls free. Owning the name decides whether ActiveChanged is sent, not
 * whether calls are answered.
 */
#include "idle/screensaver_service.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include "idle/bus_calls.h"

namespace idle {
namespace {

constexpr const char* ServiceName = "org.freedesktop.ScreenSaver";
constexpr const char* Interface = "org.freedesktop.ScreenSaver";
// Firefox calls the first, Chromium the second.
constexpr const char* Path = "/ScreenSaver";
constexpr const char* AlternatePath = "/org/freedesktop/ScreenSaver";

// Every connection that leaves the bus: its unique name loses its owner.
constexpr const char* PeerLeavingRule =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg2=''";

// RequestName's flags: never queue for the name; a desktop that starts its
// own service later may take it over, should it ask to.
constexpr std::uint32_t AllowReplacement = 0x1;
constexpr std::uint32_t DoNotQueue = 0x4;
constexpr std::uint32_t PrimaryOwner = 1;
constexpr std::uint32_t AlreadyOwner = 4;

TScreenSaverService& Self(void* self) {
  return *static_cast<TScreenSaverService*>(self);
}

}  // namespace

TScreenSaverService::TScreenSaverService(TEventLoop& loop, sd_bus* session, TChanged changed,
                                         std::function<void()> userActivity)
    : FLoop(loop),
      FBus(session),
      FChanged(std::move(changed)),
      FUserActivity(std::move(userActivity)) {
  // Both watches are in place before the name is asked for, so no caller
  // can leave unseen.
  FPeersLeaving =
      MatchRule(FLoop, FBus, PeerLeavingRule, [this](sd_bus_message* m) { PeerLeft(m); });
  FNameOwner = FollowOwner(FLoop, FBus, ServiceName,
                           [this](const std::string& owner) { OwnerChanged(owner); });
  // One raw pointer serves both registrations: each result is moved into its owner before the next
  // call overwrites it, so a failure of the second still releases the first.
  sd_bus_slot* slot = nullptr;
  ThrowOnBusError(sd_bus_add_object_vtable(FBus, &slot, Path, Interface, Vtable(), this),
                  "cannot serve /ScreenSaver");
  FObject.reset(slot);
  ThrowOnBusError(sd_bus_add_object_vtable(FBus, &slot, AlternatePath, Interface, Vtable(), this),
                  "cannot serve /org/freedesktop/ScreenSaver");
  FAlternateObject.reset(slot);
  RequestName();
}

// A repeated value sends nothing, so listeners get one signal per path for each change. The value
// is stored even without the name, and GetActive answers with it later.
void TScreenSaverService::SetActive(bool active) {
  if (active == FActive) {
    return;
  }
  FActive = active;
  if (FOwnsName) {
    for (const char* path : {Path, AlternatePath}) {
      ThrowOnBusError(
          sd_bus_emit_signal(FBus, path, Interface, "ActiveChanged", "b", FActive ? 1 : 0),
          "cannot send ActiveChanged");
    }
  }
}

void TScreenSaverService::RequestName() {
  const unique_bus_message call = NewMethodCall(
      FBus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName");
  ThrowOnBusError(
      sd_bus_message_append(call.get(), "su", ServiceName, AllowReplacement | DoNotQueue),
      "cannot ask for org.freedesktop.ScreenSaver");
  FNameRequest =
      CallAsync(FLoop, FBus, call.get(), [this](sd_bus_message* reply) { NameRequested(reply); });
}

// "Exists" (someone else owns it) or an error: the owner's watch tells when
// the name is free. That watch also tells of success; this reply may come
// first.
void TScreenSaverService::NameRequested(sd_bus_message* reply) {
  std::uint32_t result = 0;
  // An error reply carries no result to read, so it is sorted out first; result 3, the bus's word
  // for a name already taken, leaves FOwnsName as it was.
  if (!sd_bus_message_is_method_error(reply, nullptr) &&
      sd_bus_message_read(reply, "u", &result) >= 0 &&
      (result == PrimaryOwner || result == AlreadyOwner)) {
    FOwnsName = true;
  }
  FNameRequest.reset();
}

void TScreenSaverService::OwnerChanged(const std::string& owner) {
  const char* unique = nullptr;
  sd_bus_get_unique_name(FBus, &unique);
  // Owners are given as unique names such as :1.42, so this connection owns the name only when the
  // owner equals its own.
  const bool owns = unique != nullptr && owner == unique;
  if (FOwnsName && !owns && !FCookies.empty()) {
    // Taken over: its callers now speak to the new owner.
    FCookies.clear();
    FChanged();
  }
  FOwnsName = owns;
  if (owner.empty()) {
    RequestName();  // free: take it
  }
}

void TScreenSaverService::PeerLeft(sd_bus_message* nameOwnerChanged) {
  const char* name = nullptr;
  ThrowOnBusError(sd_bus_message_read(nameOwnerChanged, "s", &name), "NameOwnerChanged");
  // Well-known names that lose their owner come by the same signal; cookies are kept under unique
  // names, which begin with a colon, so the others cannot match.
  if (name[0] != ':' || FCookies.empty()) {
    return;
  }
  // One connection may hold several cookies: if :1.42 leaves holding 3 and 5 while :1.50 holds 6,
  // two entries go and no change is reported.
  std::erase_if(FCookies, [&](const auto& cookie) { return cookie.second == name; });
  if (FCookies.empty()) {
    FChanged();
  }
}

// Counts up from the last cookie given, so a number just released is not handed out again soon.
// After 4294967295 the unsigned counter wraps to 0, which is skipped, and numbers still held are
// passed over.
std::uint32_t TScreenSaverService::NewCookie() {
  do {
    ++FLastCookie;
  } while (FLastCookie == 0 || FCookies.contains(FLastCookie));
  return FLastCookie;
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
  // Taken before the insertion: only the first cookie changes the answer of HoldsOff, and a second
  // one must not report again.
  const bool held = !service.FCookies.empty();
  service.FCookies.emplace(cookie, sender);
  if (!held) {
    service.Changed();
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
    service.Changed();
  }
  return sd_bus_reply_method_return(call, "");
}

int TScreenSaverService::OnGetActive(sd_bus_message* call, void* self, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "b", Self(self).FActive ? 1 : 0);
}

int TScreenSaverService::OnSimulateUserActivity(sd_bus_message* call, void* self, sd_bus_error*) {
  auto& service = Self(self);
  // Called through Guard because sd-bus runs this function from C code, which an exception must
  // not cross.
  service.FLoop.Guard(service.FUserActivity);
  return sd_bus_reply_method_return(call, "");
}

const sd_bus_vtable* TScreenSaverService::Vtable() {
  // Static because sd-bus keeps using the table while the objects are registered. Its signatures
  // must agree with what the handlers read and append: "ss" in and "u" out for Inhibit.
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
