#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "rain/draw_surface.h"

namespace raster {

// Which parts of a surface's buffers are out of date, for a front end that
// draws straight into the buffer it shows next and keeps no picture of its
// own. Changes are noted per rain cell. Draws go into one buffer at a time;
// once it is shown, the next buffer drawn in is first brought up to date by
// copying, from the buffer shown last, the cells changed since it was last
// drawn in. A buffer is added only while every other one is still held by
// the compositor.
class TBufferDamage {
 public:
  static constexpr std::int32_t TileWidth = 12;
  static constexpr std::int32_t TileHeight = 16;

  // A picture of a new size, black: every buffer is forgotten.
  void Reset(std::int32_t width, std::int32_t height);

  std::size_t Buffers() const { return FStale.size(); }
  // The buffer draws go into until the next show, if one was chosen.
  std::optional<std::size_t> Drawing() const { return FDrawing; }

  // Where draws go: the buffer drawn in since the last show, else the last
  // shown one if the compositor let go of it, else another that `busy(index)`
  // says is free, else a new one that `add()` makes (its index is Buffers()
  // before the call). A buffer drawn in again is first brought up to date:
  // `copy(index, rect)` copies each stale rectangle from the last shown one.
  template <typename Busy, typename Add, typename Copy>
  std::size_t Draw(Busy busy, Add add, Copy copy);

  // A part of the picture changed in the buffer being drawn.
  void Damage(const rain::TRect& rect);
  // The next show shows every pixel as changed (the surface's scale changed).
  void DamageAll();
  // Something changed since the last show.
  bool Damaged() const { return FDamaged; }

  // The buffer drawn in is shown: `damage(rect)` for each run of cells
  // changed since the last show. Returns the buffer's index.
  template <typename F>
  std::size_t Show(F damage);

 private:
  // Calls `run(rect)` for each run of marked tiles, row by row, and clears the marks.
  template <typename F>
  void EachRun(std::vector<std::uint8_t>& tiles, F run);
  std::size_t TileCount() const;

  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  std::int32_t FTilesX = 0;
  std::int32_t FTilesY = 0;
  // Tiles changed since the last show, and tiles each buffer lacks.
  std::vector<std::uint8_t> FChanged;
  std::vector<std::vector<std::uint8_t>> FStale;
  bool FDamaged = false;
  std::optional<std::size_t> FDrawing;
  std::optional<std::size_t> FShown;
};

template <typename F>
void TBufferDamage::EachRun(std::vector<std::uint8_t>& tiles, F run) {
  for (std::int32_t ty = 0; ty < FTilesY; ++ty) {
    std::uint8_t* row = tiles.data() + static_cast<std::size_t>(ty) * FTilesX;
    for (std::int32_t tx = 0; tx < FTilesX;) {
      if (row[tx] == 0) {
        ++tx;
        continue;
      }
      const std::int32_t first = tx;
      while (tx < FTilesX && row[tx] != 0) {
        row[tx++] = 0;
      }
      run(rain::TRect{first * TileWidth, ty * TileHeight, std::min(tx * TileWidth, FWidth),
                      std::min((ty + 1) * TileHeight, FHeight)});
    }
  }
}

template <typename Busy, typename Add, typename Copy>
std::size_t TBufferDamage::Draw(Busy busy, Add add, Copy copy) {
  if (FDrawing) {
    return *FDrawing;
  }
  std::optional<std::size_t> chosen;
  if (FShown && !busy(*FShown)) {
    chosen = FShown;
  }
  for (std::size_t i = 0; !chosen && i < Buffers(); ++i) {
    if (!busy(i)) {
      chosen = i;
    }
  }
  if (!chosen) {
    chosen = Buffers();
    add();
    // A new buffer is black: all of it stale once something was shown.
    FStale.emplace_back(TileCount(), FShown ? 1 : 0);
  }
  if (FShown && *chosen != *FShown) {
    EachRun(FStale[*chosen], [&](const rain::TRect& rect) { copy(*chosen, *FShown, rect); });
  }
  FDrawing = chosen;
  return *chosen;
}

template <typename F>
std::size_t TBufferDamage::Show(F damage) {
  EachRun(FChanged, damage);
  FDamaged = false;
  FShown = FDrawing;
  FDrawing.reset();
  return *FShown;
}

}  // namespace raster
