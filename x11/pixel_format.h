#pragma once

#include "x11/xlib.h"

#include "rain/draw_surface.h"

namespace x11 {

// How a TrueColor visual packs red, green and blue into a pixel value.
class TPixelFormat {
 public:
  // Throws TProgramError for a visual that is not TrueColor.
  explicit TPixelFormat(const Visual* visual);

  unsigned long Pixel(rain::TColor color) const;
  // The same colour for XRender and Xft: 16 bits a channel, opaque.
  static XRenderColor RenderColor(rain::TColor color);

 private:
  struct TChannel {
    int Shift = 0;
    int Bits = 0;
  };
  static TChannel ChannelOf(unsigned long mask);
  static unsigned long Place(std::uint8_t value, TChannel channel);

  TChannel FRed;
  TChannel FGreen;
  TChannel FBlue;
};

}  // namespace x11
