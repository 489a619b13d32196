/*
 * Remembers one 32-bit word per grid cell and uses it to tell whether a fill or digit about to be
 * painted would alter the picture. FillChanges and DigitChanges look the rectangle up with CellAt,
 * and by the time they return true the new content is already recorded, so the caller has to go on
 * and paint. Until Reset sizes the grid, no cell matches and each draw counts as a change.
 */
#include "raster/cell_memo.h"

#include <algorithm>

#include "rain/rain_engine.h"

namespace raster {

namespace {

constexpr std::int32_t CellWidth = rain::TRainEngine::CellWidth;
constexpr std::int32_t CellHeight = rain::TRainEngine::CellHeight;

// Division rounding towards minus infinity, for places left of or above the origin.
std::int32_t FloorDiv(std::int32_t a, std::int32_t b) {
  // Built-in division truncates towards zero: -1 / 12 is 0 with remainder -1, so one is taken off
  // to give -1. Holds for positive `b` only.
  return a / b - (a % b < 0 ? 1 : 0);
}

// What a cell holds after a digit's draw: its colour and its character.
std::uint32_t DigitContent(rain::TColor color, char glyph) {
  // The cast through an unsigned byte keeps a negative `char` from sign-extending over the colour
  // bits.
  return (color & 0xFFFFFFu) << 8 | static_cast<std::uint8_t>(glyph);
}

}  // namespace

void TCellMemo::Reset(std::int32_t width, std::int32_t height) {
  // Every cell that reaches into the picture, the bottom row's partly too.
  FCols = std::max(0, (width + CellWidth - 1) / CellWidth);
  FRows = std::max(0, (height + CellHeight - 1) / CellHeight);
  FCells.assign(static_cast<std::size_t>(FCols) * static_cast<std::size_t>(FRows), Unknown);
}

bool TCellMemo::FillChanges(const rain::TRect& painted, rain::TColor color) {
  if (color != rain::clBlack) {
    Forget(painted);
    return true;
  }
  const std::int64_t cell = CellAt(painted);
  if (cell >= 0 && FCells[static_cast<std::size_t>(cell)] == Black) {
    return false;
  }
  Mark(painted, Black);
  return true;
}

bool TCellMemo::DigitChanges(const rain::TRect& painted, rain::TColor color, char glyph) {
  const std::int64_t cell = CellAt(painted);
  if (cell < 0) {
    Forget(painted);
    return true;
  }
  std::uint32_t& content = FCells[static_cast<std::size_t>(cell)];
  const std::uint32_t digit = DigitContent(color, glyph);
  if (content == digit) {
    return false;
  }
  content = digit;
  return true;
}

void TCellMemo::Forget(const rain::TRect& rect) {
  Mark(rect, Unknown);
}

std::int64_t TCellMemo::CellAt(const rain::TRect& rect) const {
  // A cell cut short by the picture's edge or a clip fails the size test, so it is never known and
  // is painted each time.
  if (rect.Left < 0 || rect.Top < 0 || rect.Left % CellWidth != 0 || rect.Top % CellHeight != 0 ||
      rect.Right != rect.Left + CellWidth || rect.Bottom != rect.Top + CellHeight) {
    return -1;
  }
  const std::int32_t col = rect.Left / CellWidth;
  const std::int32_t row = rect.Top / CellHeight;
  if (col >= FCols || row >= FRows) {
    return -1;
  }
  return std::int64_t{row} * FCols + col;
}

void TCellMemo::Mark(const rain::TRect& rect, std::uint32_t content) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) {
    return;
  }
  const std::int32_t firstCol = std::max(0, FloorDiv(rect.Left, CellWidth));
  // Right is exclusive, hence the - 1: a rectangle from 6 to 30 reaches columns 0 to 2, but covers
  // only column 1 (12 to 24) whole.
  const std::int32_t lastCol = std::min(FCols - 1, FloorDiv(rect.Right - 1, CellWidth));
  const std::int32_t firstRow = std::max(0, FloorDiv(rect.Top, CellHeight));
  const std::int32_t lastRow = std::min(FRows - 1, FloorDiv(rect.Bottom - 1, CellHeight));
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    for (std::int32_t col = firstCol; col <= lastCol; ++col) {
      const std::int32_t left = col * CellWidth;
      const std::int32_t top = row * CellHeight;
      const bool covered = rect.Left <= left && left + CellWidth <= rect.Right && rect.Top <= top &&
                           top + CellHeight <= rect.Bottom;
      FCells[static_cast<std::size_t>(row) * FCols + col] = covered ? content : Unknown;
    }
  }
}

}  // namespace raster
