#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "rain/draw_surface.h"
#include "raster/buffer_damage.h"
#include "raster/pixel_image.h"
#include "saver/saver_screen.h"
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
// window. Its picture, in device pixels, is drawn straight into a
// shared-memory buffer the compositor does not hold; what changed is noted
// per cell and sent as damage, one frame per frame callback (an output that
// stops calling back gets no new frames). A buffer drawn in again is first
// brought up to date from the one shown last; a second buffer is made only
// while the compositor holds the first. Drawn at its output's scale: a whole
// one through the buffer scale; a fractional one through a viewport, the
// scale as the compositor tells it or, where it does not, as the output's
// mode and logical size show it.
class TOutputView {
 public:
  TOutputView(TGlobals& globals, TOutput* output, TViewKind kind);
  ~TOutputView();
  TOutputView(const TOutputView&) = delete;
  TOutputView& operator=(const TOutputView&) = delete;

  TOutput* Output() const { return FOutput; }
  // Its output is going: nothing of it may be looked at from now on.
  void OutputGone() { FOutput = nullptr; }
  wl_surface* Surface() const { return FSurface.get(); }
  // Its size has been given.
  bool Configured() const { return FWidth > 0; }
  // The compositor let go of it (layer closed) or was asked to close it.
  bool Closed() const { return FClosed; }
  // Its output was described again: the picture follows its scale. True
  // when the output moved or changed its size in the layout.
  bool OutputChanged();
  // Its picture's size changed since the last call.
  bool TakeResized();
  // Where its output lies in the layout, top left, in logical pixels, and
  // its picture's size in device pixels.
  std::int32_t LayoutLeft() const;
  std::int32_t LayoutTop() const;
  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }

  // The part of `rect` inside the picture and `clip` (device pixels); may be empty.
  rain::TRect Clipped(const rain::TRect& rect, const rain::TRect& clip) const;
  // Where draws go until the next frame, a buffer the compositor does not
  // hold, ready for a draw within `area`: one that reads what is there, or
  // an `opaque` one that paints all of `area`.
  raster::TPixelImage& Picture(const rain::TRect& area, bool opaque);
  // Notes a part of the picture (device pixels) as changed.
  void Damage(const rain::TRect& rect);
  // Sends what changed, when the compositor is ready for a frame.
  void Present();
  // Asks for the keyboard again. The compositor gives it to one of the
  // saver's layer surfaces; when that one's output goes, sway gives it to
  // none of the others until one of them asks anew.
  void AskForKeyboard();
  // When it sent the frame whose callback has not come yet, if one has not.
  std::optional<saver::TClock::time_point> WaitingSince() const;

 private:
  void Configure(std::int32_t logicalWidth, std::int32_t logicalHeight);
  // The picture's size for the logical size and the scale.
  void Rescale();
  void Resize(std::int32_t width, std::int32_t height);
  std::int32_t Scale() const;
  // The output's size in device pixels where it is not its logical size
  // times its whole scale: a fractional scale the compositor does not tell.
  std::optional<std::pair<std::int32_t, std::int32_t>> FractionalDeviceSize() const;
  // The buffer draws go into, chosen (or made) on the first draw after a frame.
  std::size_t DrawTarget();
  void CopyCells(std::size_t to, std::size_t from, const rain::TRect& rect);

  TGlobals& FGlobals;
  TOutput* FOutput;
  // Where its output lay in the layout when last described.
  rain::TRect FPlace;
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
  std::optional<saver::TClock::time_point> FWaitingSince;

  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  std::vector<std::unique_ptr<TShmBuffer>> FBuffers;
  raster::TBufferDamage FDamage;
};

}  // namespace wayland
