#pragma once

#include "x11/xlib.h"

#include <cstdint>

#include "rain/draw_surface.h"
#include "x11/draw_target.h"
#include "x11/glyph_atlas.h"
#include "x11/handles.h"
#include "x11/pixel_format.h"

namespace x11 {

// The rain's drawing surface on an X window. Every draw is one request, sent
// in the engine's order (where two draws meet, the later wins, as on the
// canvas): a fill is a rectangle in the brush colour, a text a copy of its
// glyph, box and all, from the glyph atlas. Colours or glyphs the atlas does
// not hold are drawn with Xft instead, box first. Nothing here allocates or
// makes X resources after construction, save a new font height.
class TRainSurface final : public rain::IDrawSurface {
 public:
  TRainSurface(Display* display, const TDrawTarget& target, const char* face);

  void SetBrushColor(rain::TColor color) override;
  void SetFontHeight(std::int32_t height) override;
  void SetFontColor(rain::TColor color) override { FFontColor = color; }
  void SetTextFlags(std::uint32_t) override {}
  void FillRect(const rain::TRect& rect) override;
  void TextOut(std::int32_t x, std::int32_t y, char glyph) override;

  // Keeps every draw below `top` (the banner strip above it), or, with 0,
  // lets it reach the whole window.
  void KeepBelow(int top);

 private:
  void OpenFont(std::int32_t height);
  void TextWithXft(std::int32_t x, std::int32_t y, char glyph);

  Display* FDisplay;
  TDrawTarget FTarget;
  const char* FFace;
  TPixelFormat FFormat;
  TGCHandle FGC;
  TXftDrawHandle FDraw;
  TXftFontHandle FFont;
  std::unique_ptr<TGlyphAtlas> FAtlas;
  std::int32_t FFontHeight = 0;
  rain::TColor FBrushColor = rain::clBlack;
  rain::TColor FFontColor = rain::clBlack;
};

}  // namespace x11
