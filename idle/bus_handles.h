#pragma once

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <memory>

namespace idle {

// One owner per sd-bus and sd-event object: each gives up its reference once,
// when the owner goes. A bus connection is flushed and closed as it goes, so
// names it owned and matches it added leave with it.
struct TBusReleaser {
  void operator()(sd_bus* p) const { sd_bus_flush_close_unref(p); }
  void operator()(sd_bus_slot* p) const { sd_bus_slot_unref(p); }
  void operator()(sd_bus_message* p) const { sd_bus_message_unref(p); }
  void operator()(sd_event* p) const { sd_event_unref(p); }
  void operator()(sd_event_source* p) const { sd_event_source_disable_unref(p); }
};
template <typename T>
using TBusOwner = std::unique_ptr<T, TBusReleaser>;

using unique_bus = TBusOwner<sd_bus>;
using unique_bus_slot = TBusOwner<sd_bus_slot>;
using unique_bus_message = TBusOwner<sd_bus_message>;
using unique_event = TBusOwner<sd_event>;
using unique_event_source = TBusOwner<sd_event_source>;

}  // namespace idle
