#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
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
  // before the call). A free buffer unused for IdleShows shows is let go
  // through `drop(index)` (the indices above it move down by one).
  template <typename Busy, typename Add, typename Drop>
  std::size_t Draw(Busy busy, Add add, Drop drop);

  // How many shows a buffer may stay unused before it is let go: a
  // compositor that held three for a moment (at the start) leaves two.
  static constexpr int IdleShows = 40;

  // Past this many rectangles a show's damage goes as the box around them:
  // wlroots composites that box anyway past 20 (its damage ring's limit),
  // and a rain tick changes cells all over the picture, a thousand
  // rectangles, each a request to marshal and for the compositor to take in
  // (on headless sway the box cost both sides a third less CPU).
  static constexpr std::size_t MaxDamageRects = 20;

  // About to draw within `area` of the buffer being drawn: the cells there
  // it lacks are brought up to date first, `copy(index, shown, rect)`
  // copying each from the last shown buffer, except those an `opaque` draw
  // paints over whole. The buffer's other stale cells wait for the show.
  template <typename Copy>
  void Touch(const rain::TRect& area, bool opaque, Copy copy);

  // A part of the picture changed in the buffer being drawn.
  void Damage(const rain::TRect& rect);
  // The next show shows every pixel as changed (the surface's scale changed).
  void DamageAll();
  // Something changed since the last show.
  bool Damaged() const { return FDamaged; }

  // The buffer drawn in is shown: first the cells it still lacks are
  // copied (`copy` as for Touch), then `damage(rect)` for each run of cells
  // changed since the last show, or once for the box around them all where
  // they are more than MaxDamageRects. Returns the buffer's index.
  template <typename Copy, typename F>
  std::size_t Show(Copy copy, F damage);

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
  // Shows since each buffer was last drawn in.
  std::vector<int> FIdle;
  // The rectangles a show is putting together.
  std::vector<rain::TRect> FOpen;
  std::vector<rain::TRect> FNext;
  std::vector<rain::TRect> FRects;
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
        // Most tiles are unmarked: passed over eight at a time.
        std::uint64_t eight = 1;
        if (tx + 8 <= FTilesX) {
          std::memcpy(&eight, row + tx, sizeof eight);
        }
        tx += eight == 0 ? 8 : 1;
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

template <typename Busy, typename Add, typename Drop>
std::size_t TBufferDamage::Draw(Busy busy, Add add, Drop drop) {
  if (FDrawing) {
    return *FDrawing;
  }
  for (std::size_t i = Buffers(); i-- > 0;) {
    if (FIdle[i] > IdleShows && i != FShown && !busy(i)) {
      drop(i);
      FStale.erase(FStale.begin() + static_cast<std::ptrdiff_t>(i));
      FIdle.erase(FIdle.begin() + static_cast<std::ptrdiff_t>(i));
      if (FShown && *FShown > i) {
        --*FShown;
      }
    }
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
    FIdle.push_back(0);
  }
  FIdle[*chosen] = 0;
  FDrawing = chosen;
  return *chosen;
}

template <typename Copy>
void TBufferDamage::Touch(const rain::TRect& area, bool opaque, Copy copy) {
  const rain::TRect r{std::max(area.Left, 0), std::max(area.Top, 0), std::min(area.Right, FWidth),
                      std::min(area.Bottom, FHeight)};
  if (!FShown || !FDrawing || r.Right <= r.Left || r.Bottom <= r.Top) {
    return;
  }
  std::vector<std::uint8_t>& stale = FStale[*FDrawing];
  for (std::int32_t ty = r.Top / TileHeight; ty <= (r.Bottom - 1) / TileHeight; ++ty) {
    for (std::int32_t tx = r.Left / TileWidth; tx <= (r.Right - 1) / TileWidth; ++tx) {
      const std::size_t i = static_cast<std::size_t>(ty) * FTilesX + tx;
      if (stale[i] == 0) {
        continue;
      }
      stale[i] = 0;
      const rain::TRect tile{tx * TileWidth, ty * TileHeight,
                             std::min((tx + 1) * TileWidth, FWidth),
                             std::min((ty + 1) * TileHeight, FHeight)};
      const bool paintedOver = opaque && r.Left <= tile.Left && tile.Right <= r.Right &&
                               r.Top <= tile.Top && tile.Bottom <= r.Bottom;
      if (!paintedOver) {
        copy(*FDrawing, *FShown, tile);
      }
    }
  }
}

template <typename Copy, typename F>
std::size_t TBufferDamage::Show(Copy copy, F damage) {
  if (FShown && *FShown != *FDrawing) {
    EachRun(FStale[*FDrawing], [&](const rain::TRect& rect) { copy(*FDrawing, *FShown, rect); });
  }
  // Runs over the same columns in rows one below the other go as one
  // rectangle (a drop's head and the cell above it): fewer requests, and
  // fewer rectangles for the compositor to take in.
  std::vector<rain::TRect>& open = FOpen;  // reaching the row's top, left to right
  std::vector<rain::TRect>& next = FNext;
  std::vector<rain::TRect>& rects = FRects;
  open.clear();
  rects.clear();
  std::size_t i = 0;
  std::int32_t rowTop = 0;
  const auto endRow = [&] {
    for (; i < open.size(); ++i) {
      rects.push_back(open[i]);
    }
    std::swap(open, next);
    next.clear();
    i = 0;
  };
  EachRun(FChanged, [&](const rain::TRect& run) {
    while (run.Top != rowTop) {
      endRow();
      rowTop += TileHeight;
    }
    for (; i < open.size() && open[i].Left < run.Left; ++i) {
      rects.push_back(open[i]);
    }
    if (i < open.size() && open[i].Left == run.Left && open[i].Right == run.Right) {
      next.push_back({run.Left, open[i++].Top, run.Right, run.Bottom});
    } else {
      next.push_back(run);
    }
  });
  endRow();
  endRow();
  if (rects.size() > MaxDamageRects) {
    rain::TRect box = rects.front();
    for (const rain::TRect& r : rects) {
      box = {std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
             std::max(box.Bottom, r.Bottom)};
    }
    damage(box);
  } else {
    for (const rain::TRect& r : rects) {
      damage(r);
    }
  }
  for (int& idle : FIdle) {
    ++idle;
  }
  FDamaged = false;
  FShown = FDrawing;
  FDrawing.reset();
  return *FShown;
}

}  // namespace raster
