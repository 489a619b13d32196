/*
 * Turns mutter's numbered watches into idle and user-back reports. Restart removes the known
 * watches and asks for a new idle watch, whose id arrives later by an asynchronous reply. When
 * WatchFired carries that id, Fired asks for a user-active watch and reports idle; when the active
 * watch's id comes, it reports the user's return. FIdleWatch is kept after firing, so the same
 * watch serves the next idle stretch. An id of zero means that no watch is known.
 */
#include "idle/mutter_idle.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "idle/bus_calls.h"

namespace idle {

namespace {

constexpr const char* Service = "org.gnome.Mutter.IdleMonitor";
constexpr const char* Path = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* Interface = "org.gnome.Mutter.IdleMonitor";

// Blocks until the bus answers, and treats a failed call as no owner. Asking the bus itself does
// not start the service.
bool HasOwner(sd_bus* bus, const char* name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int result =
      sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s", name);
  sd_bus_error_free(&error);
  const unique_bus_message owned(reply);
  // sd-bus writes a D-Bus boolean as an int, so a C++ bool would be too small here.
  int has = 0;
  return result >= 0 && sd_bus_message_read(reply, "b", &has) >= 0 && has != 0;
}

class TMutterIdle final : public IIdleSource {
 public:
  TMutterIdle(TEventLoop& loop, sd_bus* bus, TIdleReports reports)
      : FLoop(loop), FBus(bus), FReports(std::move(reports)) {
    // Subscribed in the constructor, before Restart can add a watch, so no firing is missed.
    FFired = MatchSignal(loop, bus, Service, Path, Interface, "WatchFired",
                         [this](sd_bus_message* message) { Fired(message); });
    // The watches die with mutter: without it there is no idle time to watch.
    FOwner = FollowOwner(loop, bus, Service, [](const std::string& owner) {
      if (owner.empty()) {
        throw std::runtime_error("org.gnome.Mutter.IdleMonitor left the session bus");
      }
    });
  }

  std::string Name() const override { return Service; }

  void Restart(std::chrono::seconds timeout) override {
    RemoveWatch(FIdleWatch);
    RemoveWatch(FActiveWatch);
    // With the ids cleared, a WatchFired still on its way for a removed watch matches nothing and
    // is ignored.
    FIdleWatch = 0;
    FActiveWatch = 0;
    // Its id comes back before any WatchFired for it.
    auto call = NewMethodCall(FBus, Service, Path, Interface, "AddIdleWatch");
    // Mutter takes milliseconds: 300 s is sent as 300000. The cast matters because a variadic call
    // does not convert to the 64 bits that "t" reads.
    ThrowOnBusError(sd_bus_message_append(
                        call.get(), "t",
                        static_cast<std::uint64_t>(std::chrono::milliseconds(timeout).count())),
                    "cannot call AddIdleWatch");
    FIdleCall = CallAsync(FLoop, FBus, call.get(), [this](sd_bus_message* reply) {
      ThrowIfError(reply, "org.gnome.Mutter.IdleMonitor.AddIdleWatch failed");
      ThrowOnBusError(sd_bus_message_read(reply, "u", &FIdleWatch), "AddIdleWatch's answer");
    });
  }

 private:
  void Fired(sd_bus_message* message) {
    std::uint32_t id = 0;
    ThrowOnBusError(sd_bus_message_read(message, "u", &id), "WatchFired");
    // The zero test keeps an id of 0 from matching while AddIdleWatch's answer is outstanding.
    if (id != 0 && id == FIdleWatch) {
      // Requested before the report, so the request is made whatever Idle() goes on to do.
      AddActiveWatch();
      FReports.Idle();
    } else if (id != 0 && id == FActiveWatch) {
      // A user-active watch fires once and is gone.
      FActiveWatch = 0;
      FReports.UserBack();
    }
  }

  void AddActiveWatch() {
    // A second watch would overwrite the id of the one still waiting, which could then no longer
    // be recognised or removed.
    if (FActiveWatch != 0) {
      return;
    }
    auto call = NewMethodCall(FBus, Service, Path, Interface, "AddUserActiveWatch");
    FActiveCall = CallAsync(FLoop, FBus, call.get(), [this](sd_bus_message* reply) {
      ThrowIfError(reply, "org.gnome.Mutter.IdleMonitor.AddUserActiveWatch failed");
      ThrowOnBusError(sd_bus_message_read(reply, "u", &FActiveWatch),
                      "AddUserActiveWatch's answer");
    });
  }

  void RemoveWatch(std::uint32_t id) {
    if (id == 0) {
      return;
    }
    auto call = NewMethodCall(FBus, Service, Path, Interface, "RemoveWatch");
    ThrowOnBusError(sd_bus_message_append(call.get(), "u", id), "cannot call RemoveWatch");
    // The null cookie asks for no reply, so mutter's refusal of an id it no longer knows goes
    // unnoticed; only a failure to send throws.
    ThrowOnBusError(sd_bus_send(FBus, call.get(), nullptr), "cannot call RemoveWatch");
  }

  TEventLoop& FLoop;
  sd_bus* FBus;
  TIdleReports FReports;
  std::uint32_t FIdleWatch = 0;
  std::uint32_t FActiveWatch = 0;
  unique_bus_slot FFired;
  unique_bus_slot FOwner;
  unique_bus_slot FIdleCall;
  unique_bus_slot FActiveCall;
};

}  // namespace

std::unique_ptr<IIdleSource> OpenMutterIdle(TEventLoop& loop, sd_bus* bus,
                                            std::chrono::seconds timeout, TIdleReports reports) {
  if (bus == nullptr || !HasOwner(bus, Service)) {
    return nullptr;
  }
  auto source = std::make_unique<TMutterIdle>(loop, bus, std::move(reports));
  // The constructor only subscribes; this asks for the first watch, and its id is read once the
  // loop runs.
  source->Restart(timeout);
  return source;
}

}  // namespace idle
