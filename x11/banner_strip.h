#pragma once

#include "x11/xlib.h"

#include <string>

#include "x11/draw_target.h"
#include "x11/handles.h"
#include "x11/pixel_format.h"

namespace x11 {

// The maker's strip across the top of the window: black, the banner's
// height, its lime caption centred on the whole width and on the strip's
// height, clipped at the strip's edges.
class TBannerStrip {
 public:
  TBannerStrip(Display* display, const TDrawTarget& target);

  void Draw(int windowWidth);

 private:
  Display* FDisplay;
  std::string FCaption;
  TPixelFormat FFormat;
  TXftDrawHandle FDraw;
  TXftFontHandle FFont;
  int FCaptionWidth = 0;
};

}  // namespace x11
