#pragma once

#include "x11/xlib.h"

#include <array>
#include <bitset>
#include <cstdint>

#include "rain/draw_surface.h"
#include "raster/tone_slots.h"
#include "x11/draw_target.h"
#include "x11/handles.h"
#include "x11/pixel_format.h"

namespace x11 {

// The rain's digits drawn once each in every colour the rain uses, each on
// its opaque black box (advance width x cell height), in a pixmap of the
// window's depth: a text draw then costs the X server one copy.
class TGlyphAtlas {
 public:
  TGlyphAtlas(Display* display, const TDrawTarget& target, XftFont* font, std::int32_t cellHeight);

  // Draws every digit in `color` now, so that the ticks that use it later
  // only copy.
  void Prepare(rain::TColor color);
  // Where `glyph` in `color` lies in the atlas, drawn there on first use.
  // False for a glyph the atlas does not hold, or a colour beyond its room.
  bool Find(rain::TColor color, char glyph, XRectangle& source);
  Pixmap Get() const { return FPixmap.Get(); }

 private:
  static constexpr char FirstGlyph = '0';
  static constexpr int GlyphCount = 10;

  void Paint(rain::TColor color, char glyph, const XRectangle& box);

  XftFont* FFont;
  std::int32_t FCellHeight;
  TPixelFormat FFormat;
  // A gap of the same size after every entry takes what a glyph draws
  // outside its box, so it never reaches a neighbour.
  int FPitchX = 0;
  int FPitchY = 0;
  std::array<std::uint16_t, GlyphCount> FAdvance{};
  TPixmapHandle FPixmap;
  TXftDrawHandle FDraw;
  raster::TToneSlots FSlots;
  std::array<std::bitset<GlyphCount>, raster::TToneSlots::Capacity> FPainted{};
};

}  // namespace x11
