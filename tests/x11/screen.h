#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace x11test {

struct TRgb {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

// Pixels read back: a rectangle of a window as the X server shows it, or a
// picture of a whole output.
class TShot {
 public:
  TShot(Display* display, Window window, int x, int y, int width, int height);
  // Pixels read elsewhere (a compositor's screenshot), rows top first.
  TShot(int width, int height, std::vector<TRgb> pixels)
      : FWidth(width), FHeight(height), FPixels(std::move(pixels)) {}

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TRgb At(int x, int y) const { return FPixels[static_cast<std::size_t>(y) * FWidth + x]; }
  friend bool operator==(const TShot&, const TShot&) = default;

 private:
  int FWidth;
  int FHeight;
  std::vector<TRgb> FPixels;
};

// The banner's lime: green with no red and no blue (every rain tone has red).
inline bool IsLime(TRgb p) {
  return p.G > 100 && p.R == 0 && p.B == 0;
}
inline bool IsLit(TRgb p) {
  return p.R != 0 || p.G != 0 || p.B != 0;
}
inline bool IsWhite(TRgb p) {
  return p.R == 255 && p.G == 255 && p.B == 255;
}
// On the rain's tone line: red 150/255 and blue 100/255 of green, give or
// take the rounding of antialiased edges.
bool IsRainTone(TRgb p);

}  // namespace x11test
