#include "raster/tone_atlas.h"

#include <algorithm>

namespace raster {

TToneAtlas::TToneAtlas(const TCoverageFont& font, std::int32_t cellWidth, std::int32_t cellHeight)
    : FFont(font), FPitchX(cellWidth), FHeight(std::max(font.Height(), cellHeight)) {
  for (int i = 0; i < GlyphCount; ++i) {
    FPitchX = std::max(FPitchX, font.Glyph(static_cast<char>(FirstGlyph + i)).Advance);
  }
  FPixels.assign(static_cast<std::size_t>(FPitchX) * GlyphCount * FHeight * TToneSlots::Capacity,
                 0xFF000000u);
}

bool TToneAtlas::Find(rain::TColor color, char glyph, TPixelImage& entry) {
  const int index = glyph - FirstGlyph;
  if (index < 0 || index >= GlyphCount) {
    return false;
  }
  const int slot = FSlots.SlotOf(color);
  if (slot < 0) {
    return false;
  }
  // Each entry's rows one after the other: a cell's copy reads a dozen
  // neighbouring cache lines on one page, not sixteen lines a row apart.
  const std::size_t entryPixels = static_cast<std::size_t>(FPitchX) * FHeight;
  std::uint32_t* first =
      FPixels.data() + (static_cast<std::size_t>(slot) * GlyphCount + index) * entryPixels;
  entry = {first, FPitchX, FHeight, FPitchX};
  if (!FPainted[slot][index]) {
    // Within the digit's box only, as a box drawn on its own would show it.
    entry.Blend(FFont.Glyph(glyph), 0, FFont.Ascent(), color,
                {0, 0, FFont.Glyph(glyph).Advance, FFont.Height()});
    FPainted[slot][index] = true;
  }
  return true;
}

}  // namespace raster
