/*
 * Draws fills and digits straight into the target window. One GC serves the fills and the copies
 * from the atlas; an XftDraw serves the text that the atlas cannot. The brush colour is kept
 * twice, in FBrushColor and as the GC's foreground, and the two must change together. A new font
 * height replaces both the font and the atlas built from it.
 */
#include "x11/rain_surface.h"

#include <memory>

#include "rain/rain_engine.h"
#include "saver/program_error.h"
#include "x11/fonts.h"

namespace x11 {

namespace {

// The height the rain's cells start with, until the engine sets its own.
constexpr std::int32_t FirstFontHeight = 16;

}  // namespace

TRainSurface::TRainSurface(Display* display, const TDrawTarget& target, const char* face)
    : FDisplay(display), FTarget(target), FFace(face), FFormat(target.WindowVisual, target.Depth) {
  XGCValues values;
  // Copies from the atlas are never hidden: no exposure events wanted.
  values.graphics_exposures = False;
  // Matches the GC to FBrushColor's initial value; otherwise SetBrushColor would take that colour
  // as already set and skip it.
  values.foreground = FFormat.Pixel(FBrushColor);
  FGC = TGCHandle(XCreateGC(display, target.Id, GCGraphicsExposures | GCForeground, &values),
                  TGCFreer{display});
  FDraw.reset(XftDrawCreate(display, target.Id, target.WindowVisual, target.Colors));
  if (!FDraw) {
    throw saver::TProgramError("cannot draw text into the window", saver::StatusFailure);
  }
  OpenFont(FirstFontHeight);
}

void TRainSurface::OpenFont(std::int32_t height) {
  // The atlas goes first because it points to the old font, which the next assignment closes.
  FAtlas.reset();
  FFont = OpenFontForCell(FDisplay, FTarget.Screen, FFace, height);
  FAtlas = std::make_unique<TGlyphAtlas>(FDisplay, FTarget, FFont.get(), height);
  // Every colour the rain draws text in is a tone of some value 0 to 252:
  // all of them drawn now, a tick only copies (Xft would make and free
  // pictures for new colours).
  for (std::int32_t v = 0; v < raster::TToneSlots::Capacity; ++v) {
    FAtlas->Prepare(rain::Tone(v));
  }
  FFontHeight = height;
}

void TRainSurface::SetBrushColor(rain::TColor color) {
  if (color != FBrushColor) {
    FBrushColor = color;
    XSetForeground(FDisplay, FGC.get(), FFormat.Pixel(color));
  }
}

void TRainSurface::SetFontHeight(std::int32_t height) {
  // Reopening the font repaints the whole atlas, so an unchanged height must not get that far.
  if (height != FFontHeight) {
    OpenFont(height);
  }
}

void TRainSurface::FillRect(const rain::TRect& rect) {
  // Empty or inverted rectangles are dropped here: cast to unsigned, a width of -1 would become a
  // huge one.
  if (rect.Right > rect.Left && rect.Bottom > rect.Top) {
    XFillRectangle(FDisplay, FTarget.Id, FGC.get(), rect.Left, rect.Top,
                   static_cast<unsigned>(rect.Right - rect.Left),
                   static_cast<unsigned>(rect.Bottom - rect.Top));
  }
}

void TRainSurface::TextOut(std::int32_t x, std::int32_t y, char glyph) {
  XRectangle source;
  // The atlas holds digits on black boxes only, so any other brush colour needs the Xft path.
  if (FBrushColor == rain::clBlack && FAtlas->Find(FFontColor, glyph, source)) {
    XCopyArea(FDisplay, FAtlas->Get(), FTarget.Id, FGC.get(), source.x, source.y, source.width,
              source.height, x, y);
  } else {
    TextWithXft(x, y, glyph);
  }
}

// The box is drawn first, or it would cover the digit. The caller gives the top of the cell while
// Xft wants the baseline, hence the added ascent.
void TRainSurface::TextWithXft(std::int32_t x, std::int32_t y, char glyph) {
  const FcChar8 text = static_cast<FcChar8>(glyph);
  XGlyphInfo extents;
  XftTextExtents8(FDisplay, FFont.get(), &text, 1, &extents);
  const XftColor brush = FFormat.XftColorOf(FBrushColor);
  const XftColor ink = FFormat.XftColorOf(FFontColor);
  XftDrawRect(FDraw.get(), &brush, x, y, static_cast<unsigned>(std::max<int>(extents.xOff, 0)),
              static_cast<unsigned>(FFontHeight));
  XftDrawString8(FDraw.get(), &ink, FFont.get(), x, y + FFont->ascent, &text, 1);
}

// The GC and the XftDraw each have a clip of their own, so both are set or lifted together;
// otherwise copies and Xft text would obey different limits. With top 40, row 40 is the first that
// can be drawn on.
void TRainSurface::KeepBelow(int top) {
  if (top <= 0) {
    XSetClipMask(FDisplay, FGC.get(), None);
    XftDrawSetClip(FDraw.get(), nullptr);
    return;
  }
  XRectangle below{0, static_cast<short>(top), UnboundedExtent, UnboundedExtent};
  XSetClipRectangles(FDisplay, FGC.get(), 0, 0, &below, 1, Unsorted);
  XftDrawSetClipRectangles(FDraw.get(), 0, 0, &below, 1);
}

}  // namespace x11
