/*
 * Paints fills, glyphs and copied pictures into pixel rows the caller provides. Each operation
 * first cuts its rectangle down with Clipped, then walks the rows that remain, stepping by Stride;
 * an empty result runs no loop. Blend and Put work out source offsets from the unclipped position,
 * so a picture cut at its left or top stays aligned.
 */
#include "raster/pixel_image.h"

#include <algorithm>
#include <cstring>

#include "rain/rain_engine.h"

namespace raster {

namespace {

constexpr std::int32_t CellWidth = rain::TRainEngine::CellWidth;

// Most rows copied are a rain cell's, 48 bytes: a copy of that fixed size
// is a few instructions, where a call to memmove for each cost more than
// the bytes.
void CopyRow(std::uint32_t* to, const std::uint32_t* from, std::int32_t count) {
  if (count == CellWidth) {
    std::memcpy(to, from, sizeof(std::uint32_t) * CellWidth);
  } else {
    std::copy(from, from + count, to);
  }
}

}  // namespace

rain::TRect TPixelImage::Clipped(const rain::TRect& rect, const rain::TRect& clip) const {
  rain::TRect r{std::max({rect.Left, clip.Left, 0}), std::max({rect.Top, clip.Top, 0}),
                std::min({rect.Right, clip.Right, Width}),
                std::min({rect.Bottom, clip.Bottom, Height})};
  // Where the rectangles miss each other the right edge falls below the left: 30 to 20 becomes 30
  // to 30, so that no row gets a negative count.
  if (r.Right < r.Left) {
    r.Right = r.Left;
  }
  if (r.Bottom < r.Top) {
    r.Bottom = r.Top;
  }
  return r;
}

void TPixelImage::Fill(const rain::TRect& rect, rain::TColor color, const rain::TRect& clip) {
  const rain::TRect r = Clipped(rect, clip);
  const std::uint32_t pixel = PixelOf(color);
  for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* row = Pixels + static_cast<std::ptrdiff_t>(y) * Stride;
    std::fill(row + r.Left, row + r.Right, pixel);
  }
}

void TPixelImage::Blend(const TGlyphCoverage& glyph, std::int32_t penX, std::int32_t baseline,
                        rain::TColor ink, const rain::TRect& clip) {
  const std::int32_t left = penX + glyph.Left;
  // Top counts upwards while rows count downwards: a baseline at 20 and a Top of 9 put the first
  // row at 11.
  const std::int32_t top = baseline - glyph.Top;
  const rain::TRect r = Clipped({left, top, left + glyph.Width, top + glyph.Height}, clip);
  const std::uint32_t inkRed = rain::RedOf(ink);
  const std::uint32_t inkGreen = rain::GreenOf(ink);
  const std::uint32_t inkBlue = rain::BlueOf(ink);
  // Each channel a straight mix of the ink and what lies below, by coverage.
  const auto mix = [](std::uint32_t below, std::uint32_t over, std::uint32_t a) {
    // Adding 127 rounds to the nearest, and full coverage gives exactly the ink: 200 over 0 at
    // coverage 128 is (25600 + 127) / 255 = 100.
    return (below * (255 - a) + over * a + 127) / 255;
  };
  for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* row = Pixels + static_cast<std::ptrdiff_t>(y) * Stride;
    // Shifted back by left so that the picture's own x indexes it: x = left reads the row's first
    // coverage byte.
    const std::uint8_t* coverage = glyph.Pixels.data() + (y - top) * glyph.Width - left;
    for (std::int32_t x = r.Left; x < r.Right; ++x) {
      const std::uint32_t a = coverage[x];
      if (a == 0) {
        continue;
      }
      const std::uint32_t below = row[x];
      row[x] = 0xFF000000u | mix((below >> 16) & 0xFF, inkRed, a) << 16 |
               mix((below >> 8) & 0xFF, inkGreen, a) << 8 | mix(below & 0xFF, inkBlue, a);
    }
  }
}

void TPixelImage::Copy(const TPixelImage& from, const rain::TRect& rect) {
  const rain::TRect r = Clipped(rect, {0, 0, Width, Height});
  for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
    const std::uint32_t* source = from.Pixels + static_cast<std::ptrdiff_t>(y) * from.Stride;
    CopyRow(Pixels + static_cast<std::ptrdiff_t>(y) * Stride + r.Left, source + r.Left,
            r.Right - r.Left);
  }
}

void TPixelImage::Put(const TPixelImage& from, std::int32_t x, std::int32_t y,
                      const rain::TRect& clip) {
  const rain::TRect r = Clipped({x, y, x + from.Width, y + from.Height}, clip);
  for (std::int32_t row = r.Top; row < r.Bottom; ++row) {
    // Skips what was clipped off: with x = -5 and r.Left = 0, reading starts at source column 5.
    const std::uint32_t* source =
        from.Pixels + static_cast<std::ptrdiff_t>(row - y) * from.Stride + (r.Left - x);
    CopyRow(Pixels + static_cast<std::ptrdiff_t>(row) * Stride + r.Left, source, r.Right - r.Left);
  }
}

}  // namespace raster
