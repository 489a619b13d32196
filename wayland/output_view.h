#pragma once

#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "rain/draw_surface.h"
#include "raster/pixel_image.h"
#include "wayland/globals.h"
#include "wayland/handles.h"
#include "wayland/shm_buffer.h"

namespace wayland {

// How a view shows on the compositor.
enum class TViewKind {
  Layer,       // a layer-shell surface over the whole output, above everything
  Fullscreen,  // an xdg-shell toplevel full screen on the output
  Window,      // an xdg-shell toplevel of its own, the program's plain window
};

// One surface and what it shows: on one output for the saver, or the plain
// window. Its picture, in device pixels, is kept in memory; what changed is
// noted per cell-sized tile and sent as damage from one of two buffers that
// are reused once the compositor has released them, one frame per frame
// callback (an output that stops calling back gets no new frames). Drawn at
// its output's scale: a whole one through the buffer scale, a fractional
// one (where the compositor tells it) through a viewport.
class TOutputView {
 public:
  TOutputView(TGlobals& globals, TOutput* output, TViewKind kind);
  ~TOutputView();
  TOutputView(const TOutputView&) = delete;
  TOutputView& operator=(const TOutputView&) = delete;

  TOutput* Output() const { return FOutput; }
  wl_surface* Surface() const { return FSurface.get(); }
  // Its size has been given and its picture made.
  bool Configured() const { return FImage.Pixels != nullptr; }
  // The compositor let go of it (layer closed) or was asked to close it.
  bool Closed() const { return FClosed; }
  // Its output's scale may have changed: the picture follows.
  void OutputChanged();
  // Its picture's size changed since the last call.
  bool TakeResized();
  // Where its output lies in the layout, top left, in logical pixels, and
  // its picture's size in device pixels.
  std::int32_t LayoutLeft() const;
  std::int32_t LayoutTop() const;
  std::int32_t Width() const { return FImage.Width; }
  std::int32_t Height() const { return FImage.Height; }

  raster::TPixelImage& Picture() { return FImage; }
  // Notes a part of the picture (device pixels) as changed.
  void Damage(const rain::TRect& rect);
  // Sends what changed, when the compositor is ready for a frame and a
  // buffer is free.
  void Present();

 private:
  void Configure(std::int32_t logicalWidth, std::int32_t logicalHeight);
  // The picture's size for the logical size and the scale.
  void Rescale();
  void Resize(std::int32_t width, std::int32_t height);
  std::int32_t Scale() const;
  // Calls `run(rect)` for each run of marked tiles, row by row, and clears the marks.
  template <typename F>
  void EachRun(std::vector<std::uint8_t>& tiles, F run);

  TGlobals& FGlobals;
  TOutput* FOutput;
  TViewKind FKind;
  TProxy<wl_surface> FSurface;
  TProxy<zwlr_layer_surface_v1> FLayer;
  TProxy<xdg_surface> FXdgSurface;
  TProxy<xdg_toplevel> FToplevel;
  TProxy<wl_callback> FFrame;
  // The toplevel's size until its surface's configure makes it current.
  std::int32_t FPendingWidth = 0;
  std::int32_t FPendingHeight = 0;
  TProxy<wp_viewport> FViewport;
  TProxy<wp_fractional_scale_v1> FFractional;
  std::int32_t FLogicalWidth = 0;
  std::int32_t FLogicalHeight = 0;
  // The compositor's preferred scale in 120ths, where it tells one.
  std::int32_t FScale120 = 0;
  std::int32_t FBufferScale = 1;
  // The plain window's outputs, as the compositor says it entered them.
  std::vector<wl_output*> FEntered;
  bool FClosed = false;
  bool FResized = false;
  bool FFirstFrame = true;

  std::vector<std::uint32_t> FPixels;
  raster::TPixelImage FImage;
  std::array<std::unique_ptr<TShmBuffer>, 2> FBuffers;
  // Tiles changed since the last frame, and tiles each buffer lacks.
  std::int32_t FTilesX = 0;
  std::int32_t FTilesY = 0;
  std::vector<std::uint8_t> FDamaged;
  std::array<std::vector<std::uint8_t>, 2> FStale;
};

}  // namespace wayland
