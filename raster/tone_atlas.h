#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "raster/coverage_font.h"
#include "raster/pixel_image.h"
#include "raster/tone_slots.h"

namespace raster {

// The rain's digits drawn once in each tone, each in a whole cell: the
// digit on its box (as wide as its advance, as high as the font) at the
// cell's top left, the rest black. A tick then paints a cell with one copy
// of whole rows: each entry is rendered on first use, after that never again.
class TToneAtlas {
 public:
  // Cells at least `cellWidth` x `cellHeight`, wider or higher where a
  // digit's box is.
  TToneAtlas(const TCoverageFont& font, std::int32_t cellWidth, std::int32_t cellHeight);

  // The cell of `glyph` in `color`, its top left at the pen's top; false
  // for a glyph the atlas does not hold or a colour beyond its room.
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
