#pragma once

#include "x11/xlib.h"

#include "rain/draw_surface.h"

namespace x11 {

// How a TrueColor visual of a given depth packs red, green and blue into a
// pixel value, opaque: the depth's bits that no colour uses, an ARGB
// visual's alpha (depth 32), are all set, so that a compositor shows every
// pixel drawn as it is, not the desktop through it.
class TPixelFormat {
 public:
  // Throws TProgramError for a visual that is not TrueColor.
  TPixelFormat(const Visual* visual, int depth);

  unsigned long Pixel(rain::TColor color) const;
  // The same colour for XRender and Xft: 16 bits a channel, opaque.
  static XRenderColor RenderColor(rain::TColor color);
  // Both at once, as Xft takes a colour.
  XftColor XftColorOf(rain::TColor color) const { return {Pixel(color), RenderColor(color)}; }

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
  unsigned long FOpaque = 0;
};

}  // namespace x11
