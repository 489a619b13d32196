/*
 * Keeps one pixmap as a grid, a column for each digit and a row for each colour slot, and paints a
 * cell the first time Find is asked for it. Find turns a colour and a digit into the cell's
 * rectangle, which the caller copies from the pixmap. The font is held as a plain pointer and used
 * by later paints, so it must stay open as long as Find may be called.
 */
#include "x11/glyph_atlas.h"

#include <algorithm>

#include "saver/program_error.h"
#include "x11/pixel_format.h"

namespace x11 {

TGlyphAtlas::TGlyphAtlas(Display* display, const TDrawTarget& target, XftFont* font,
                         std::int32_t cellHeight)
    : FFont(font), FCellHeight(cellHeight), FFormat(target.WindowVisual, target.Depth) {
  // Starts at 1 so that the pixmap never gets a width of zero, which X refuses.
  int widest = 1;
  for (int i = 0; i < GlyphCount; ++i) {
    const FcChar8 glyph = static_cast<FcChar8>(FirstGlyph + i);
    XGlyphInfo extents;
    XftTextExtents8(display, font, &glyph, 1, &extents);
    FAdvance[i] = static_cast<std::uint16_t>(std::max<int>(extents.xOff, 0));
    widest = std::max<int>(widest, extents.xOff);
  }
  // With a widest advance of 9 and a cell height of 16 the pitches are 18 and 24, so digit 3 in
  // slot 2 starts at (54, 48).
  FPitchX = 2 * widest;
  FPitchY = cellHeight + cellHeight / 2;
  FPixmap =
      TPixmapHandle(display, XCreatePixmap(display, target.Id, FPitchX * GlyphCount,
                                           FPitchY * raster::TToneSlots::Capacity, target.Depth));
  FDraw.reset(XftDrawCreate(display, FPixmap.Get(), target.WindowVisual, target.Colors));
  if (!FDraw) {
    throw saver::TProgramError("cannot draw text into a pixmap", saver::StatusFailure);
  }
}

void TGlyphAtlas::Prepare(rain::TColor color) {
  XRectangle source;
  for (int i = 0; i < GlyphCount; ++i) {
    Find(color, static_cast<char>(FirstGlyph + i), source);
  }
}

bool TGlyphAtlas::Find(rain::TColor color, char glyph, XRectangle& source) {
  const int index = glyph - FirstGlyph;
  if (index < 0 || index >= GlyphCount) {
    return false;
  }
  const int slot = FSlots.SlotOf(color);
  if (slot < 0) {
    return false;
  }
  source = {static_cast<short>(index * FPitchX), static_cast<short>(slot * FPitchY),
            FAdvance[index], static_cast<unsigned short>(FCellHeight)};
  // A new pixmap's contents are undefined, so a cell must be painted before its rectangle is
  // handed out.
  if (!FPainted[slot][index]) {
    Paint(color, glyph, source);
    FPainted[slot][index] = true;
  }
  return true;
}

void TGlyphAtlas::Paint(rain::TColor color, char glyph, const XRectangle& box) {
  const XftColor black = FFormat.XftColorOf(rain::clBlack);
  const XftColor ink = FFormat.XftColorOf(color);
  const FcChar8 text = static_cast<FcChar8>(glyph);
  XftDrawRect(FDraw.get(), &black, box.x, box.y, box.width, box.height);
  XftDrawString8(FDraw.get(), &ink, FFont, box.x, box.y + FFont->ascent, &text, 1);
}

}  // namespace x11
