#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "rain/draw_surface.h"

namespace saver {

// What a front end draws the saver with: the rain's surface, and the parts
// the saver lays over it. Coordinates are the rain's: one picture over the
// whole covered area, origin top left.
class ISaverSurface {
 public:
  virtual ~ISaverSurface() = default;

  // Where the rain draws.
  virtual rain::IDrawSurface& Rain() = 0;
  // Keeps the rain's draws below `top` (the banner strip above it), or,
  // with 0, lets them reach the whole picture.
  virtual void KeepRainBelow(std::int32_t top) = 0;
  // The banner strip over the top of a picture `width` wide.
  virtual void DrawBanner(std::int32_t width) = 0;
  // The frame-rate reading, its lines top first, in the bottom-left corner
  // of a picture `height` high (FrameRatePlace says where); returns the box
  // it painted.
  virtual rain::TRect DrawFrameRate(const std::array<std::string, 2>& lines,
                                    std::int32_t height) = 0;
};

}  // namespace saver
