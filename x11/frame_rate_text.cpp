#include "x11/frame_rate_text.h"

#include <algorithm>

#include "saver/program_error.h"
#include "x11/fonts.h"

namespace x11 {

namespace {

constexpr const char* Face = "DejaVu Sans Mono";
constexpr double FontPixels = 16;
// From the window's left and bottom edges to the text.
constexpr int Margin = 10;
// Black around the text, which sets it apart from the rain.
constexpr int Padding = 3;

}  // namespace

TFrameRateText::TFrameRateText(Display* display, const TDrawTarget& target)
    : FDisplay(display), FFormat(target.WindowVisual, target.Depth) {
  FDraw.reset(XftDrawCreate(display, target.Id, target.WindowVisual, target.Colors));
  if (!FDraw) {
    throw saver::TProgramError("cannot draw text into the window", saver::StatusFailure);
  }
  FFont = OpenFontOfSize(display, target.Screen, Face, FontPixels);
  TakeReading();
}

void TFrameRateText::TakeReading() {
  FLines = saver::FrameRateLines(FRate.FramesPerSecond(), FRate.LoadPercent());
  FTextWidth = 0;
  for (const std::string& line : FLines) {
    XGlyphInfo extents;
    XftTextExtentsUtf8(FDisplay, FFont.get(), Utf8(line), static_cast<int>(line.size()), &extents);
    FTextWidth = std::max<int>(FTextWidth, extents.xOff);
  }
}

void TFrameRateText::FrameDrawn(saver::TFrameRate::TWallTime now, int windowHeight) {
  if (FRate.FrameDrawn(now, saver::ProcessCpuTime())) {
    TakeReading();
  }
  Draw(windowHeight);
}

void TFrameRateText::Draw(int windowHeight) {
  const int lineHeight = FFont->ascent + FFont->descent;
  const int top = windowHeight - Margin - lineHeight * static_cast<int>(FLines.size());
  const XftColor black = FFormat.XftColorOf(rain::clBlack);
  const XftColor yellow = FFormat.XftColorOf(rain::clYellow);
  XftDrawRect(FDraw.get(), &black, Margin - Padding, top - Padding,
              static_cast<unsigned>(FTextWidth + 2 * Padding),
              static_cast<unsigned>(lineHeight * static_cast<int>(FLines.size()) + 2 * Padding));
  int baseline = top + FFont->ascent;
  for (const std::string& line : FLines) {
    XftDrawStringUtf8(FDraw.get(), &yellow, FFont.get(), Margin, baseline, Utf8(line),
                      static_cast<int>(line.size()));
    baseline += lineHeight;
  }
}

}  // namespace x11
