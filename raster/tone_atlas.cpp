#include "raster/tone_atlas.h"

#include <algorithm>

namespace raster {

TToneAtlas::TToneAtlas(const TCoverageFont& font) : FFont(font), FHeight(font.Height()) {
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
  const std::int32_t stride = FPitchX * GlyphCount;
  std::uint32_t* first =
      FPixels.data() + static_cast<std::size_t>(slot) * FHeight * stride + index * FPitchX;
  entry = {first, FFont.Glyph(glyph).Advance, FHeight, stride};
  if (!FPainted[slot][index]) {
    entry.Blend(FFont.Glyph(glyph), 0, FFont.Ascent(), color, {0, 0, entry.Width, FHeight});
    FPainted[slot][index] = true;
  }
  return true;
}

}  // namespace raster
