#pragma once

#include <chrono>
#include <memory>

#include "idle/event_loop.h"
#include "idle/idle_source.h"

namespace idle {

// The compositor's idle notices: ext_idle_notifier_v1 where offered, else
// org_kde_kwin_idle. Nothing when WAYLAND_DISPLAY names no compositor or it
// offers neither.
std::unique_ptr<IIdleSource> OpenWaylandIdle(TEventLoop& loop, std::chrono::seconds timeout,
                                             TIdleReports reports);

}  // namespace idle
