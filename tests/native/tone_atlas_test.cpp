// The rain's digits as the Wayland saver copies them: each atlas entry is a
// whole cell, the digit on its box at the top left and black beyond it, so
// that one copy paints the cell over whole, whatever it held before.
#include <gtest/gtest.h>

#include "rain/rain_engine.h"
#include "raster/coverage_font.h"
#include "raster/fontconfig_session.h"
#include "raster/tone_atlas.h"
#include "saver/rain_pace.h"

namespace raster {
namespace {

constexpr std::uint32_t Black = 0xFF000000u;

TEST(ToneAtlasTest, EachDigitIsAWholeCellBlackBeyondItsBox) {
  const TFontconfigSession fontconfig;
  const auto font = TCoverageFont::ForCell(saver::RainFontFace, rain::TRainEngine::CellHeight);
  TToneAtlas atlas(*font, rain::TRainEngine::CellWidth, rain::TRainEngine::CellHeight);
  for (const rain::TColor tone : {rain::TColor{0x00FF00}, rain::TColor{0x003300}}) {
    for (char digit = '0'; digit <= '9'; ++digit) {
      TPixelImage entry;
      ASSERT_TRUE(atlas.Find(tone, digit, entry)) << digit;
      ASSERT_GE(entry.Width, rain::TRainEngine::CellWidth) << digit;
      ASSERT_GE(entry.Height, rain::TRainEngine::CellHeight) << digit;
      const std::int32_t advance = font->Glyph(digit).Advance;
      int inked = 0;
      for (std::int32_t y = 0; y < entry.Height; ++y) {
        for (std::int32_t x = 0; x < entry.Width; ++x) {
          const std::uint32_t pixel = entry.Pixels[y * entry.Stride + x];
          if (x >= advance || y >= font->Height()) {
            ASSERT_EQ(pixel, Black) << "digit " << digit << " at " << x << ", " << y;
          }
          inked += pixel != Black ? 1 : 0;
        }
      }
      EXPECT_GT(inked, 5) << "digit " << digit << " drawn";
    }
  }
}

}  // namespace
}  // namespace raster
