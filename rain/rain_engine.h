#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "rain/draw_surface.h"
#include "rain/random_source.h"

namespace rain {

// One falling drop.
struct TDrop {
  std::int32_t Col = 0;         // fixed for the drop's whole life
  std::int32_t Row = 0;         // row of the head, 0 to FRows + 1
  std::int32_t Period = 0;      // ticks per one-row advance, 1 to 3
  std::int32_t Brightness = 0;  // percent, 0 to 99
  friend bool operator==(const TDrop&, const TDrop&) = default;
};

// The bright tone of a drop drawn at colour value v (0 to 252): a green with a
// little red and blue, all 32-bit truncating arithmetic.
constexpr TColor Tone(std::int32_t v) {
  const std::int32_t red = v * 150 / 255;
  const std::int32_t blue = v * 100 / 255;
  return static_cast<TColor>(red) | static_cast<TColor>(v) << 8 | static_cast<TColor>(blue) << 16;
}

// The digit rain: a fixed table of drops over a grid of 12 x 16 cells, advanced
// once per tick. Owns no surface and no generator; one engine per saver.
class TRainEngine {
 public:
  // A cell's size in pixels: each draw of a drop stays within its cell.
  static constexpr std::int32_t CellWidth = 12;
  static constexpr std::int32_t CellHeight = 16;
  static constexpr std::int32_t MaxDrops = 5000;
  static constexpr std::int32_t TailDistance = 40;

  explicit TRainEngine(IRandomSource& random) : FRandom(random) {}

  // Where the rain draws; may stay unbound (then the engine draws nothing).
  void SetDrawCanvas(IDrawSurface* canvas) { FDrawCanvas = canvas; }
  // The covered area, stored once at set-up; the grid follows it, not the window.
  void SetArea(std::int32_t width, std::int32_t height);
  void SetGlyphSet(std::string_view glyphs);
  void SetTickCount(std::int32_t ticks) { TickCount = ticks; }

  // Clears the window (its current size given here), fixes the cell metrics
  // from the stored area and refills the drop table.
  void ResetGrid(std::int32_t windowWidth, std::int32_t windowHeight);
  // One tick: every drop picks a glyph, paints, and moves down on its pace.
  void StepRain();

  std::int32_t Cols() const { return FCols; }
  std::int32_t Rows() const { return FRows; }
  std::int32_t CellW() const { return FCellW; }
  std::int32_t CellH() const { return FCellH; }
  std::int32_t AreaW() const { return FAreaW; }
  std::int32_t AreaH() const { return FAreaH; }
  std::int32_t GetDropCount() const { return DropCount; }
  std::int32_t GetTickCount() const { return TickCount; }
  const TDrop& Drop(std::int32_t i) const { return Drops[i]; }
  std::string_view GetGlyphSet() const { return GlyphSet; }

 private:
  void ResetDrops();
  void AddDrop();
  void DrawGlyph(const TDrop& drop, char glyph);
  void RestartDrop(TDrop& drop);

  IRandomSource& FRandom;
  IDrawSurface* FDrawCanvas = nullptr;
  std::int32_t FCols = 0;
  std::int32_t FRows = 0;
  std::int32_t FCellW = 0;
  std::int32_t FCellH = 0;
  std::int32_t FAreaW = 0;
  std::int32_t FAreaH = 0;

  std::array<TDrop, MaxDrops> Drops{};
  std::int32_t DropCount = 0;
  std::int32_t TickCount = 0;
  std::string GlyphSet;
  std::int64_t GlyphCount = 0;
};

}  // namespace rain
