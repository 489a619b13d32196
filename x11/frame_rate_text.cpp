/*
 * Draws two lines of text on a black box in the target window. The constructor prepares the Xft
 * draw context and the font; Draw measures the lines, lets saver::FrameRatePlace choose the box
 * from the window's height and the text's size, then paints the box and the text over it. The
 * measured width is kept between calls.
 */
#include "x11/frame_rate_text.h"

#include <algorithm>

#include "saver/frame_rate.h"
#include "saver/program_error.h"
#include "x11/fonts.h"

namespace x11 {

namespace {

constexpr const char* Face = "DejaVu Sans Mono";
// In pixels, not points, so the screen's DPI does not change the size.
constexpr double FontPixels = 16;

}  // namespace

TFrameRateText::TFrameRateText(Display* display, const TDrawTarget& target)
    : FDisplay(display), FFormat(target.WindowVisual, target.Depth) {
  FDraw.reset(XftDrawCreate(display, target.Id, target.WindowVisual, target.Colors));
  if (!FDraw) {
    throw saver::TProgramError("cannot draw text into the window", saver::StatusFailure);
  }
  FFont = OpenFontOfSize(display, target.Screen, Face, FontPixels);
}

rain::TRect TFrameRateText::Draw(const std::array<std::string, 2>& lines, int windowHeight) {
  // Measured again only when the text changes. At first both kept lines are empty and the width is
  // 0, which already agree.
  if (lines != FLines) {
    FLines = lines;
    FTextWidth = 0;
    for (const std::string& line : FLines) {
      XGlyphInfo extents;
      XftTextExtentsUtf8(FDisplay, FFont.get(), Utf8(line), static_cast<int>(line.size()),
                         &extents);
      // The wider line counts: advances of 90 and 120 give 120.
      FTextWidth = std::max<int>(FTextWidth, extents.xOff);
    }
  }
  const int lineHeight = FFont->ascent + FFont->descent;
  const saver::TFrameRatePlace place = saver::FrameRatePlace(windowHeight, FTextWidth, lineHeight);
  const XftColor black = FFormat.XftColorOf(rain::clBlack);
  const XftColor yellow = FFormat.XftColorOf(rain::clYellow);
  XftDrawRect(FDraw.get(), &black, place.Box.Left, place.Box.Top,
              static_cast<unsigned>(place.Box.Right - place.Box.Left),
              static_cast<unsigned>(place.Box.Bottom - place.Box.Top));
  // Xft places text by its baseline: a first top of 8, ascent 15 and descent 4 put the lines at 23
  // and 42.
  int baseline = place.FirstTop + FFont->ascent;
  for (const std::string& line : FLines) {
    XftDrawStringUtf8(FDraw.get(), &yellow, FFont.get(), place.Left, baseline, Utf8(line),
                      static_cast<int>(line.size()));
    baseline += lineHeight;
  }
  return place.Box;
}

}  // namespace x11
