#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "raster/coverage_font.h"
#include "raster/pixel_image.h"
#include "raster/tone_slots.h"

namespace raster {

// The rain's digits drawn once in each tone on their black boxes (as wide
// as the digit's advance, as high as the font), so that a tick only copies
// them: each entry is rendered on first use, after that never again.
class TToneAtlas {
 public:
  explicit TToneAtlas(const TCoverageFont& font);

  // The picture of `glyph` in `color` on black, its top left at the pen's
  // top; false for a glyph the atlas does not hold or a colour beyond its room.
  bool Find(rain::TColor color, char glyph, TPixelImage& entry);

 private:
  static constexpr char FirstGlyph = '0';
  static constexpr int GlyphCount = 10;

  const TCoverageFont& FFont;
  std::int32_t FPitchX = 0;
  std::int32_t FHeight = 0;
  TToneSlots FSlots;
  std::vector<std::uint32_t> FPixels;
  std::array<std::bitset<GlyphCount>, TToneSlots::Capacity> FPainted{};
};

}  // namespace raster
