#pragma once

#include "x11/xlib.h"

#include <array>
#include <string>

#include "rain/draw_surface.h"
#include "x11/draw_target.h"
#include "x11/handles.h"
#include "x11/pixel_format.h"

namespace x11 {

// The frame rate and the processor load (--fps) where saver::FrameRatePlace
// puts them: two yellow lines on a black box.
class TFrameRateText {
 public:
  TFrameRateText(Display* display, const TDrawTarget& target);

  // Returns the box it painted.
  rain::TRect Draw(const std::array<std::string, 2>& lines, int windowHeight);

 private:
  Display* FDisplay;
  TPixelFormat FFormat;
  TXftDrawHandle FDraw;
  TXftFontHandle FFont;
  // The lines last measured, and their width.
  std::array<std::string, 2> FLines;
  int FTextWidth = 0;
};

}  // namespace x11
