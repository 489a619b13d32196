#pragma once

#include <array>
#include <cstdint>

#include "rain/draw_surface.h"

namespace raster {

// Numbers the text colours the rain uses, 0, 1, 2... in order of first use,
// in a table of fixed size: looking a colour up never allocates.
class TToneSlots {
 public:
  static constexpr int Capacity = 256;

  // The colour's number, a new one on first use; -1 once all are taken.
  int SlotOf(rain::TColor color) {
    std::uint32_t i = Hash(color);
    for (;;) {
      TEntry& entry = FTable[i];
      if (entry.Slot >= 0 && entry.Color == color) {
        return entry.Slot;
      }
      if (entry.Slot < 0) {
        if (FUsed == Capacity) {
          return -1;
        }
        entry = {color, FUsed++};
        return entry.Slot;
      }
      i = (i + 1) % TableSize;
    }
  }

 private:
  // Twice the capacity, so a probe always meets a free entry.
  static constexpr std::uint32_t TableSize = 2 * Capacity;
  static std::uint32_t Hash(rain::TColor color) { return (color * 2654435761u >> 16) % TableSize; }

  struct TEntry {
    rain::TColor Color = 0;
    int Slot = -1;
  };
  std::array<TEntry, TableSize> FTable{};
  int FUsed = 0;
};

}  // namespace raster
