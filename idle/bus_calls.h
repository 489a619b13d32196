#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "idle/bus_handles.h"
#include "idle/event_loop.h"

namespace idle {

using TBusHandler = std::function<void(sd_bus_message* message)>;

// Calls `handler` for each signal that matches (null strings match
// anything; a well-known `sender` matches whoever owns that name when the
// signal is sent, as the bus checks it). Errors the handler throws end the
// loop. The match lasts as long as the slot.
unique_bus_slot MatchSignal(TEventLoop& loop, sd_bus* bus, const char* sender, const char* path,
                            const char* interface, const char* member, TBusHandler handler);

// The same for a whole match rule ("type='signal',...,arg0='NAME'").
unique_bus_slot MatchRule(TEventLoop& loop, sd_bus* bus, const std::string& rule,
                          TBusHandler handler);

// Calls `changed` with the new owner's unique name (empty: none) each time
// the well-known `name` changes hands on `bus`.
unique_bus_slot FollowOwner(TEventLoop& loop, sd_bus* bus, const std::string& name,
                            std::function<void(const std::string& owner)> changed);

// A method call made ready for its arguments (sd_bus_message_append).
unique_bus_message NewMethodCall(sd_bus* bus, const char* destination, const char* path,
                                 const char* interface, const char* member);

// A call of org.freedesktop.DBus.Properties.Get for `property` of
// `interface` at `path`, ready to send (the answer: a variant).
unique_bus_message NewPropertyGet(sd_bus* bus, const char* destination, const char* path,
                                  const char* interface, std::string_view property);

// Reads a PropertiesChanged signal for `property`: `value` gets the message
// at the property's variant when the new value came with the signal; the
// answer is whether the property was only named, invalidated, so that its
// value must be asked for. A malformed signal throws std::runtime_error
// naming `what`.
bool ReadPropertiesChanged(sd_bus_message* signal, std::string_view property,
                           const std::function<void(sd_bus_message* atVariant)>& value,
                           const std::string& what);

// Sends `call`; `reply` gets the answer (or the error message: see
// ThrowIfError). Dropping the slot forgets the answer.
unique_bus_slot CallAsync(TEventLoop& loop, sd_bus* bus, sd_bus_message* call, TBusHandler reply);

// Throws std::runtime_error naming `what` when `reply` is an error.
void ThrowIfError(sd_bus_message* reply, const std::string& what);

// Throws std::runtime_error naming `what` for a negative sd-bus result.
void ThrowOnBusError(int result, const std::string& what);

}  // namespace idle
