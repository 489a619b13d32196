#pragma once

#include <cstddef>
#include <span>

#include "rain/draw_surface.h"

namespace saver {

// The monitors, by their index in the list, whose edges bound a window
// spanning them all: the four numbers a window manager takes to stretch a
// full-screen window over several monitors (EWMH's
// _NET_WM_FULLSCREEN_MONITORS, in its order).
struct TSpanningMonitors {
  std::size_t Top = 0;
  std::size_t Bottom = 0;
  std::size_t Left = 0;
  std::size_t Right = 0;
  friend bool operator==(const TSpanningMonitors&, const TSpanningMonitors&) = default;
};

// With no monitor, every index is 0; on a tie the first monitor listed.
TSpanningMonitors SpanningMonitors(std::span<const rain::TRect> monitors);

}  // namespace saver
