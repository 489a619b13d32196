#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace raster {

// The font every face falls back to: the sans-serif the package depends on.
inline constexpr const char* FallbackFace = "DejaVu Sans";

// One glyph as grey coverage, 0 (none) to 255 (full), left to right and
// top down, placed relative to the pen on the baseline.
struct TGlyphCoverage {
  std::int32_t Left = 0;  // from the pen to the first column
  std::int32_t Top = 0;   // from the baseline up to the first row
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Advance = 0;  // whole pixels
  std::vector<std::uint8_t> Pixels;
};

// A font face at one pixel size, rasterised by FreeType with grey
// antialiasing only (colour fringes would leave the glyphs' tones), the
// printable ASCII glyphs rendered once on opening.
class TCoverageFont {
 public:
  ~TCoverageFont();
  TCoverageFont(const TCoverageFont&) = delete;
  TCoverageFont& operator=(const TCoverageFont&) = delete;

  // `face` where fontconfig has it, else the fallback, with characters
  // `pixels` high: what a negative font height means on Windows. Throws
  // TProgramError when neither is there.
  static std::unique_ptr<TCoverageFont> OfSize(const char* face, double pixels);
  // `face` (or the fallback) with its whole height (ascent plus descent) at
  // most `cellHeight` pixels: what a positive font height means on Windows.
  static std::unique_ptr<TCoverageFont> ForCell(const char* face, std::int32_t cellHeight);

  std::int32_t Ascent() const { return FAscent; }
  std::int32_t Descent() const { return FDescent; }
  std::int32_t Height() const { return FAscent + FDescent; }
  // The glyph of a printable ASCII character; others draw nothing.
  const TGlyphCoverage& Glyph(char c) const;
  // How far a line of text moves the pen.
  std::int32_t Advance(const std::string& text) const;

 private:
  TCoverageFont() = default;

  static constexpr char First = ' ';
  static constexpr int Count = '~' - ' ' + 1;

  std::int32_t FAscent = 0;
  std::int32_t FDescent = 0;
  std::array<TGlyphCoverage, Count> FGlyphs;
  TGlyphCoverage FNone;
};

}  // namespace raster
