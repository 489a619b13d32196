#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "raster/pixel_image.h"
#include "wayland/handles.h"

namespace wayland {

// A picture in shared memory the compositor reads: XRGB8888, made once for
// a size and drawn into again whenever the compositor has released it.
class TShmBuffer {
 public:
  // Throws TProgramError when no shared memory can be had.
  TShmBuffer(wl_shm* shm, std::int32_t width, std::int32_t height);
  ~TShmBuffer();
  TShmBuffer(const TShmBuffer&) = delete;
  TShmBuffer& operator=(const TShmBuffer&) = delete;

  wl_buffer* Buffer() const { return FBuffer.get(); }
  raster::TPixelImage& Image() { return FImage; }
  // Attached and not yet released: the compositor may be reading it.
  bool Busy() const { return FBusy; }
  void Attached() { FBusy = true; }

 private:
  TProxy<wl_buffer> FBuffer;
  raster::TPixelImage FImage;
  std::size_t FBytes = 0;
  bool FBusy = false;
};

}  // namespace wayland
