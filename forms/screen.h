#pragma once

#include <vector>

#include "rain/draw_surface.h"

namespace forms {

struct TMonitor {
  rain::TRect BoundsRect;  // the whole monitor, in virtual-screen pixels
};

// The monitors in the order the system lists them.
std::vector<TMonitor> Monitors();

// Dots per inch on the primary monitor (96 at 100 %).
int PrimaryMonitorDpi();

}  // namespace forms
