#pragma once

#include <cstdint>

#include "rain/draw_surface.h"
#include "raster/coverage_font.h"

namespace raster {

// A colour as a 32-bit XRGB pixel (0xFFRRGGBB, opaque).
constexpr std::uint32_t PixelOf(rain::TColor color) {
  return 0xFF000000u | static_cast<std::uint32_t>(rain::RedOf(color)) << 16 |
         static_cast<std::uint32_t>(rain::GreenOf(color)) << 8 | rain::BlueOf(color);
}

// Rows of 32-bit XRGB pixels someone else holds; every draw is clipped to
// the picture and to a given rectangle.
struct TPixelImage {
  std::uint32_t* Pixels = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Stride = 0;  // pixels from one row to the next

  // The part of `rect` inside the picture and `clip`; may be empty.
  rain::TRect Clipped(const rain::TRect& rect, const rain::TRect& clip) const;
  void Fill(const rain::TRect& rect, rain::TColor color, const rain::TRect& clip);
  // A glyph in `ink` over what is there, its pen at (penX, baseline).
  void Blend(const TGlyphCoverage& glyph, std::int32_t penX, std::int32_t baseline,
             rain::TColor ink, const rain::TRect& clip);
  // Copies `rect` of `from`, a picture of the same size.
  void Copy(const TPixelImage& from, const rain::TRect& rect);
  // Copies all of `from` with its top left at (x, y), within `clip`.
  void Put(const TPixelImage& from, std::int32_t x, std::int32_t y, const rain::TRect& clip);
};

}  // namespace raster
