/*
 * Paints a black strip with a centred lime caption through Xft. The constructor does the lasting
 * work: it binds a draw context to the target window, clips it to the strip, opens the font and
 * measures the caption. Draw then needs only the window's current width and can be repeated after
 * a resize.
 */
#include "x11/banner_strip.h"

#include "saver/banner.h"
#include "saver/program_error.h"
#include "x11/fonts.h"

namespace x11 {

namespace {

// The Windows saver's banner face; the fallback where fontconfig lacks it.
constexpr const char* BannerFace = "MS Sans Serif";

}  // namespace

TBannerStrip::TBannerStrip(Display* display, const TDrawTarget& target)
    : FDisplay(display),
      FCaption(saver::BannerCaption()),
      FFormat(target.WindowVisual, target.Depth) {
  FDraw.reset(XftDrawCreate(display, target.Id, target.WindowVisual, target.Colors));
  if (!FDraw) {
    throw saver::TProgramError("cannot draw text into the window", saver::StatusFailure);
  }
  XRectangle strip{0, 0, UnboundedExtent, static_cast<unsigned short>(saver::BannerHeight)};
  // The clip stays with the draw context, so it holds for every later Draw.
  XftDrawSetClipRectangles(FDraw.get(), 0, 0, &strip, 1);
  FFont = OpenFontOfSize(display, target.Screen, BannerFace, saver::BannerFontHeight);
  XGlyphInfo extents;
  XftTextExtentsUtf8(display, FFont.get(), Utf8(FCaption), static_cast<int>(FCaption.size()),
                     &extents);
  // The advance width, not the width of the inked pixels.
  FCaptionWidth = extents.xOff;
}

void TBannerStrip::Draw(int windowWidth) {
  const XftColor black = FFormat.XftColorOf(rain::clBlack);
  const XftColor lime = FFormat.XftColorOf(rain::clLime);
  XftDrawRect(FDraw.get(), &black, 0, 0, static_cast<unsigned>(windowWidth), saver::BannerHeight);
  // Centred as the whole line (ascent plus descent), which is taller than the strip.
  const int x = (windowWidth - FCaptionWidth) / 2;
  // Negative when the line is taller: a strip of 20 with ascent 19 and descent 5 gives -2, and a
  // baseline at 17.
  const int top = (saver::BannerHeight - (FFont->ascent + FFont->descent)) / 2;
  XftDrawStringUtf8(FDraw.get(), &lime, FFont.get(), x, top + FFont->ascent, Utf8(FCaption),
                    static_cast<int>(FCaption.size()));
}

}  // namespace x11
