#pragma once

#include <chrono>
#include <memory>

#include "idle/event_loop.h"
#include "idle/idle_source.h"

namespace idle {

// The X server's idle time (MIT-SCREEN-SAVER) on DISPLAY: XResetScreenSaver
// starts it again, and while a client holds XScreenSaverSuspend (seen
// through the X-Resource extension) the session does not count as idle.
// The server's own saver settings are left as they are. Nothing when there
// is no display or no such extension.
std::unique_ptr<IIdleSource> OpenX11Idle(TEventLoop& loop, std::chrono::seconds timeout,
                                         TIdleReports reports);

}  // namespace idle
