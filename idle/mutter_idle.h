#pragma once

#include <chrono>
#include <memory>

#include "idle/bus_handles.h"
#include "idle/event_loop.h"
#include "idle/idle_source.h"

namespace idle {

// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor on the session bus):
// an idle watch for the timeout, and a user-active watch after each idle
// report. Both belong to `bus`, which lives as long as the service. Nothing
// when no one owns that name.
std::unique_ptr<IIdleSource> OpenMutterIdle(TEventLoop& loop, sd_bus* bus,
                                            std::chrono::seconds timeout, TIdleReports reports);

}  // namespace idle
