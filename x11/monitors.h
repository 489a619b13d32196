#pragma once

#include "x11/xlib.h"

#include <vector>

#include "rain/draw_surface.h"

namespace x11 {

// The monitors of the root's screen as RandR reports them (its monitor
// list), in root coordinates. Without RandR, or with no monitor listed, the
// whole screen as one monitor.
std::vector<rain::TRect> ReadMonitors(Display* display);

// Whether the server is XWayland: it names its outputs XWAYLAND0, XWAYLAND1...
// (newer ones also have an XWAYLAND extension).
bool OnXWayland(Display* display);

// Asks for the RandR events that tell of a monitor change; returns the
// number the server gives RandR's first event (its event base), or -1 when
// the server has no RandR.
int WatchMonitors(Display* display);

// Whether `event` is one of RandR's (given its event base); lets Xlib take a
// new screen size in first.
bool TakeMonitorEvent(XEvent& event, int randrEventBase);

}  // namespace x11
