#include "screen.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <stdexcept>

namespace x11test {

TShot::TShot(Display* display, Window window, int x, int y, int width, int height)
    : FWidth(width), FHeight(height), FPixels(static_cast<std::size_t>(width) * height) {
  XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    throw std::runtime_error("XGetImage failed");
  }
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const unsigned long pixel = XGetPixel(image, i, j);
      FPixels[static_cast<std::size_t>(j) * width + i] = {
          static_cast<std::uint8_t>((pixel & image->red_mask) >> 16),
          static_cast<std::uint8_t>((pixel & image->green_mask) >> 8),
          static_cast<std::uint8_t>(pixel & image->blue_mask)};
    }
  }
  XDestroyImage(image);
}

bool IsRainTone(TRgb p) {
  const int red = p.G * 150 / 255;
  const int blue = p.G * 100 / 255;
  return std::abs(p.R - red) <= 2 && std::abs(p.B - blue) <= 2;
}

}  // namespace x11test
