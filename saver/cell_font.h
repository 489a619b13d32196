#pragma once

#include <cstdint>
#include <string>

#include "saver/program_error.h"

namespace saver {

// Opens `face` with its whole height (ascent plus descent) at most
// `cellHeight` pixels, as a positive font height asks on Windows: measured
// at the cell height, scaled so the line fills the cell, then stepped down
// a quarter pixel at a time while rounding leaves it a pixel too tall.
// `open(pixels)` opens the face at a size; `heightOf(font)` measures it.
// Throws TProgramError when no size fits.
template <typename TOpen, typename THeightOf>
auto OpenFontForCell(const char* face, std::int32_t cellHeight, TOpen open, THeightOf heightOf) {
  auto font = open(static_cast<double>(cellHeight));
  double pixels = cellHeight * static_cast<double>(cellHeight) / heightOf(font);
  for (int attempt = 0; attempt < 16; ++attempt, pixels -= 0.25) {
    font = open(pixels);
    if (heightOf(font) <= cellHeight) {
      return font;
    }
  }
  throw TProgramError(std::string("no size of ") + face + " fits a cell " +
                          std::to_string(cellHeight) + " pixels high",
                      StatusFailure);
}

}  // namespace saver
