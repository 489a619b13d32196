#pragma once

#include <cstdint>

namespace saver {

// The rain advances one engine step every 50 ms: 20 steps a second.
inline constexpr std::uint32_t TickMs = 50;

// The rain's text: Tahoma, 16 pixels for the whole cell (ascent plus
// descent, as a positive height means on Windows).
inline constexpr const char* RainFontFace = "Tahoma";

}  // namespace saver
