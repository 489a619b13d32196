#pragma once

#include "x11/xlib.h"

namespace x11 {

// Names one of the program's own windows for window managers and task
// lists: its title (legacy and UTF-8) and its class, vimb / Vimb.
void NameWindow(Display* display, Window window);

}  // namespace x11
