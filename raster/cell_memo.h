#pragma once

#include <cstdint>
#include <vector>

#include "rain/draw_surface.h"

namespace raster {

// What each rain cell of a picture is known to hold, so that a draw that
// would leave its cell as it is can be left out: a drop that waits on its
// row blanks the same black tail cell again and again, and with two glyphs
// redraws its head as it was every other tick. Each draw of the picture is
// told here first, clipped as it paints; a cell is known only after a draw
// of it whole, and any other draw over it makes it unknown again. Cells are
// the rain's 12 x 16 grid, origin top left.
class TCellMemo {
 public:
  // A picture of this size, every cell unknown.
  void Reset(std::int32_t width, std::int32_t height);

  // `painted` is about to be filled with `color`. False when that changes
  // nothing: it is one cell, known to be black all over, filled black.
  bool FillChanges(const rain::TRect& painted, rain::TColor color);
  // The rain's `glyph` in `color` is about to be drawn on black over all of
  // `painted` (a cell, or the part of it a clip leaves). False when that
  // changes nothing: it is one whole cell known to hold that very digit.
  bool DigitChanges(const rain::TRect& painted, rain::TColor color, char glyph);
  // Something else is drawn within `rect`: the cells it reaches are unknown.
  void Forget(const rain::TRect& rect);

 private:
  static constexpr std::uint32_t Unknown = 0xFFFFFFFFu;
  static constexpr std::uint32_t Black = 0;

  // The index of the grid cell that is `rect` exactly, or -1.
  std::int64_t CellAt(const rain::TRect& rect) const;
  // Sets the cells `rect` covers whole to `content`, the others it reaches to Unknown.
  void Mark(const rain::TRect& rect, std::uint32_t content);

  std::int32_t FCols = 0;
  std::int32_t FRows = 0;
  std::vector<std::uint32_t> FCells;
};

}  // namespace raster
