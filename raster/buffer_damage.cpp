/*
 * Keeps two sets of tile marks in step: what changed since the last show, and what each buffer
 * lacks. Until Reset sets a size, Damage clips everything away.
 */
#include "raster/buffer_damage.h"

#include <algorithm>

namespace raster {

void TBufferDamage::Reset(std::int32_t width, std::int32_t height) {
  FWidth = width;
  FHeight = height;
  FTilesX = (width + TileWidth - 1) / TileWidth;
  FTilesY = (height + TileHeight - 1) / TileHeight;
  FStale.clear();
  FIdle.clear();
  FDrawing.reset();
  FShown.reset();
  DamageAll();
}

std::size_t TBufferDamage::TileCount() const {
  return static_cast<std::size_t>(FTilesX) * static_cast<std::size_t>(FTilesY);
}

void TBufferDamage::DamageAll() {
  FChanged.assign(TileCount(), 1);
  FDamaged = true;
}

void TBufferDamage::Damage(const rain::TRect& rect) {
  const rain::TRect r{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, FWidth),
                      std::min(rect.Bottom, FHeight)};
  if (r.Right <= r.Left || r.Bottom <= r.Top) {
    return;
  }
  // Right and Bottom are exclusive, hence the - 1: pixels 12 to 24 touch tile column 1 only.
  for (std::int32_t ty = r.Top / TileHeight; ty <= (r.Bottom - 1) / TileHeight; ++ty) {
    for (std::int32_t tx = r.Left / TileWidth; tx <= (r.Right - 1) / TileWidth; ++tx) {
      const std::size_t i = static_cast<std::size_t>(ty) * FTilesX + tx;
      FChanged[i] = 1;
      for (std::size_t buffer = 0; buffer < FStale.size(); ++buffer) {
        // The buffer being drawn in holds the change itself; the others must copy it later. With
        // none chosen, every buffer is marked.
        if (buffer != FDrawing) {
          FStale[buffer][i] = 1;
        }
      }
    }
  }
  FDamaged = true;
}

}  // namespace raster
