#pragma once

#include "x11/xlib.h"

#include <array>
#include <string>

#include "saver/frame_rate.h"
#include "x11/draw_target.h"
#include "x11/handles.h"
#include "x11/pixel_format.h"

namespace x11 {

// The frame rate and the processor load (--fps) in the window's bottom-left
// corner, where XScreenSaver's programs show theirs: two yellow lines on a
// black box, drawn again over the rain after every frame.
class TFrameRateText {
 public:
  TFrameRateText(Display* display, const TDrawTarget& target);

  // Counts a frame drawn at `now`, then draws the reading.
  void FrameDrawn(saver::TFrameRate::TWallTime now, int windowHeight);
  void Draw(int windowHeight);

 private:
  void TakeReading();

  Display* FDisplay;
  TPixelFormat FFormat;
  TXftDrawHandle FDraw;
  TXftFontHandle FFont;
  saver::TFrameRate FRate;
  std::array<std::string, 2> FLines;
  int FTextWidth = 0;
};

}  // namespace x11
