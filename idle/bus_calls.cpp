/*
 * Wraps sd-bus's C callbacks and result codes for code that works with std::function and
 * exceptions. Matches and asynchronous calls register Dispatch with a heap-allocated TBusCallback,
 * which Owned then ties to the returned slot, so the handler lives as long as the slot does.
 * Negative results become std::runtime_error through ThrowOnBusError, while an error that arrives
 * as a reply reaches the handler, which can pass it to ThrowIfError.
 */
#include "idle/bus_calls.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace idle {

namespace {

// The loop is only pointed to, so it must outlive every slot made with it.
struct TBusCallback {
  TEventLoop* Loop;
  TBusHandler Handler;
};

int Dispatch(sd_bus_message* message, void* userdata, sd_bus_error*) {
  // A copy: the handler may let go of its own slot.
  const TBusCallback callback = *static_cast<TBusCallback*>(userdata);
  // Guard takes the handler's exceptions, which must not unwind through sd-bus's C frames.
  callback.Loop->Guard([&] { callback.Handler(message); });
  // Zero lets sd-bus offer the message to further matches; a positive result would end its
  // processing here.
  return 0;
}

// The slot owns the callback from here on.
unique_bus_slot Owned(sd_bus_slot* slot, std::unique_ptr<TBusCallback> callback) {
  unique_bus_slot owned(slot);
  callback.release();
  // Runs when sd-bus frees the slot; the unique_ptr deletes the callback as it leaves scope.
  sd_bus_slot_set_destroy_callback(slot, [](void* p) {
    const std::unique_ptr<TBusCallback> gone(static_cast<TBusCallback*>(p));
  });
  return owned;
}

}  // namespace

// The errno arrives negated: -13 is looked up as strerror(13), "Permission denied" on Linux.
void ThrowOnBusError(int result, const std::string& what) {
  if (result < 0) {
    throw std::runtime_error(what + ": " + std::strerror(-result));
  }
}

unique_bus_slot MatchSignal(TEventLoop& loop, sd_bus* bus, const char* sender, const char* path,
                            const char* interface, const char* member, TBusHandler handler) {
  // Until Owned takes over, this unique_ptr frees the callback should registration throw. The heap
  // address given to sd-bus stays the same through the handover.
  auto callback = std::make_unique<TBusCallback>(TBusCallback{&loop, std::move(handler)});
  sd_bus_slot* slot = nullptr;
  ThrowOnBusError(
      sd_bus_match_signal(bus, &slot, sender, path, interface, member, Dispatch, callback.get()),
      std::string("cannot follow ") + (interface != nullptr ? interface : "") + "." +
          (member != nullptr ? member : ""));
  return Owned(slot, std::move(callback));
}

unique_bus_slot MatchRule(TEventLoop& loop, sd_bus* bus, const std::string& rule,
                          TBusHandler handler) {
  auto callback = std::make_unique<TBusCallback>(TBusCallback{&loop, std::move(handler)});
  sd_bus_slot* slot = nullptr;
  ThrowOnBusError(sd_bus_add_match(bus, &slot, rule.c_str(), Dispatch, callback.get()),
                  "cannot add the bus match " + rule);
  return Owned(slot, std::move(callback));
}

unique_bus_slot FollowOwner(TEventLoop& loop, sd_bus* bus, const std::string& name,
                            std::function<void(const std::string& owner)> changed) {
  // The arg0 filter makes the bus send changes of this one name only. The name goes into the rule
  // unescaped, so it must not contain an apostrophe; valid bus names cannot.
  return MatchRule(loop, bus,
                   "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                   "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                       name + "'",
                   [changed = std::move(changed)](sd_bus_message* message) {
                     const char* name = nullptr;
                     const char* oldOwner = nullptr;
                     const char* newOwner = nullptr;
                     ThrowOnBusError(
                         sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner),
                         "NameOwnerChanged");
                     changed(newOwner != nullptr ? newOwner : "");
                   });
}

unique_bus_message NewMethodCall(sd_bus* bus, const char* destination, const char* path,
                                 const char* interface, const char* member) {
  sd_bus_message* call = nullptr;
  // The error text is built even on success, so interface and member must not be null here, unlike
  // in MatchSignal.
  ThrowOnBusError(sd_bus_message_new_method_call(bus, &call, destination, path, interface, member),
                  std::string("cannot call ") + interface + "." + member);
  return unique_bus_message(call);
}

unique_bus_slot CallAsync(TEventLoop& loop, sd_bus* bus, sd_bus_message* call, TBusHandler reply) {
  auto callback = std::make_unique<TBusCallback>(TBusCallback{&loop, std::move(reply)});
  sd_bus_slot* slot = nullptr;
  // A timeout of 0 means sd-bus's default. When that runs out, the handler gets an error message
  // as its reply.
  ThrowOnBusError(sd_bus_call_async(bus, &slot, call, Dispatch, callback.get(), 0),
                  std::string("cannot call ") + sd_bus_message_get_interface(call) + "." +
                      sd_bus_message_get_member(call));
  return Owned(slot, std::move(callback));
}

void ThrowIfError(sd_bus_message* reply, const std::string& what) {
  if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
    throw std::runtime_error(what + ": " +
                             (error->message != nullptr ? error->message : error->name));
  }
}

unique_bus_message NewPropertyGet(sd_bus* bus, const char* destination, const char* path,
                                  const char* interface, std::string_view property) {
  unique_bus_message call =
      NewMethodCall(bus, destination, path, "org.freedesktop.DBus.Properties", "Get");
  // sd-bus needs a NUL-terminated string, which a string_view does not promise; the append copies
  // it before the temporary goes.
  ThrowOnBusError(sd_bus_message_append(call.get(), "ss", interface, std::string(property).c_str()),
                  "cannot ask for " + std::string(property));
  return call;
}

// Walks the signal's body in its fixed order, "sa{sv}as": interface name, changed properties with
// values, then names of invalidated ones. The read position only moves forward, so each part must
// be consumed before the next.
bool ReadPropertiesChanged(sd_bus_message* signal, std::string_view property,
                           const std::function<void(sd_bus_message* atVariant)>& value,
                           const std::string& what) {
  const auto read = [&what](int result) { ThrowOnBusError(result, what); };
  read(sd_bus_message_skip(signal, "s"));
  read(sd_bus_message_enter_container(signal, SD_BUS_TYPE_ARRAY, "{sv}"));
  while (sd_bus_message_enter_container(signal, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
    const char* name = nullptr;
    read(sd_bus_message_read(signal, "s", &name));
    if (name == property) {
      // The callback must read the whole variant and nothing more, or leaving the dictionary entry
      // below fails.
      value(signal);
    } else {
      read(sd_bus_message_skip(signal, "v"));
    }
    read(sd_bus_message_exit_container(signal));
  }
  read(sd_bus_message_exit_container(signal));
  read(sd_bus_message_enter_container(signal, SD_BUS_TYPE_ARRAY, "s"));
  const char* name = nullptr;
  bool invalidated = false;
  // Reads on after a hit until the array ends, where sd-bus returns 0.
  while (sd_bus_message_read(signal, "s", &name) > 0) {
    invalidated = invalidated || name == property;
  }
  return invalidated;
}

}  // namespace idle
