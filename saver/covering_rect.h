#pragma once

#include <span>

#include "rain/draw_surface.h"

namespace saver {

// The rectangle the saver window takes: every monitor's whole area and,
// whatever the monitors, the origin (0, 0).
rain::TRect CoveringRect(std::span<const rain::TRect> monitors);

}  // namespace saver
