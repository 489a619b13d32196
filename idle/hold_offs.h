#pragma once

#include <memory>
#include <vector>

#include "idle/bus_handles.h"
#include "idle/event_loop.h"
#include "idle/hold_off.h"

namespace idle {

// What a hold-off may use: the service's loop and its bus connections
// (either may be null). A name the service owns is owned on this session
// connection, so the service can tell its own signals from the desktop's.
struct THoldOffContext {
  TEventLoop& Loop;
  sd_bus* SessionBus;
  sd_bus* SystemBus;
};

// Every hold-off the service honours, built in this one place; each calls
// `changed` when whether it holds off may have changed.
std::vector<std::unique_ptr<IHoldOff>> MakeHoldOffs(const THoldOffContext& context,
                                                    const IHoldOff::TChanged& changed);

}  // namespace idle
