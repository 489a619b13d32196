#pragma once

#include <cstdint>

namespace rain {

// A colour packed as 0x00BBGGRR: red in the lowest byte.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;

constexpr std::uint8_t RedOf(TColor c) {
  return c & 0xFF;
}
constexpr std::uint8_t GreenOf(TColor c) {
  return (c >> 8) & 0xFF;
}
constexpr std::uint8_t BlueOf(TColor c) {
  return (c >> 16) & 0xFF;
}

// Left, Top, Right, Bottom in pixels; Right and Bottom are exclusive.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// Text-output flags: the engine only ever asks for plain output.
inline constexpr std::uint32_t TextFlagsNone = 0;

// What the rain draws on: the saver window's canvas, or a recorder in tests and tools.
class IDrawSurface {
 public:
  virtual ~IDrawSurface() = default;

  virtual void SetBrushColor(TColor color) = 0;
  // Positive height: the full cell height including internal leading.
  virtual void SetFontHeight(std::int32_t height) = 0;
  virtual void SetFontColor(TColor color) = 0;
  virtual void SetTextFlags(std::uint32_t flags) = 0;
  // Fills the rectangle with the brush colour.
  virtual void FillRect(const TRect& rect) = 0;
  // Draws one character with its top-left corner at (x, y), in the font colour,
  // on an opaque background of the brush colour.
  virtual void TextOut(std::int32_t x, std::int32_t y, char glyph) = 0;
};

}  // namespace rain
