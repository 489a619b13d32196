/*
 * Copies a rectangle of a window into a row-major array of RGB pixels, and tests whether a pixel's
 * red and blue fit its green as the rain's tones do.
 */
#include "screen.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace x11test {

TShot::TShot(Display* display, Window window, int x, int y, int width, int height)
    : FWidth(width), FHeight(height), FPixels(static_cast<std::size_t>(width) * height) {
  XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    throw std::runtime_error("XGetImage failed");
  }
  // 32-bit pixels (depth 24) are read straight from the rows: XGetPixel
  // would make reading a whole screen take tens of milliseconds.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (int j = 0; j < height; ++j) {
    const char* row = image->data + static_cast<std::size_t>(j) * image->bytes_per_line;
    for (int i = 0; i < width; ++i) {
      std::uint32_t word = 0;
      if (direct) {
        std::memcpy(&word, row + 4 * i, sizeof word);
      }
      const unsigned long pixel = direct ? word : XGetPixel(image, i, j);
      // The fixed shifts fit only the masks 0xff0000, 0xff00 and 0xff, so a visual with another
      // channel layout would give wrong colours.
      FPixels[static_cast<std::size_t>(j) * width + i] = {
          static_cast<std::uint8_t>((pixel & image->red_mask) >> 16),
          static_cast<std::uint8_t>((pixel & image->green_mask) >> 8),
          static_cast<std::uint8_t>(pixel & image->blue_mask)};
    }
  }
  XDestroyImage(image);
}

bool IsRainTone(TRgb p) {
  // Green 200 gives red 117 and blue 78, so red 115 to 119 and blue 76 to 80 pass. Black passes
  // too, so callers pair this with IsLit.
  const int red = p.G * 150 / 255;
  const int blue = p.G * 100 / 255;
  return std::abs(p.R - red) <= 2 && std::abs(p.B - blue) <= 2;
}

}  // namespace x11test
