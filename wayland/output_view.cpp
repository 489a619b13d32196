#include "wayland/output_view.h"

#include <algorithm>
#include <utility>

#include "saver/program_error.h"

namespace wayland {

namespace {

// Changes are noted per rain cell: 12 x 16 device pixels.
constexpr std::int32_t TileW = 12;
constexpr std::int32_t TileH = 16;
// The plain window's first size.
constexpr std::int32_t WindowWidth = 800;
constexpr std::int32_t WindowHeight = 600;
constexpr const char* Title = "Tazel's Morvix";

}  // namespace

TOutputView::TOutputView(TGlobals& globals, TOutput* output, TViewKind kind)
    : FGlobals(globals), FOutput(output), FKind(kind) {
  FSurface.reset(wl_compositor_create_surface(globals.Compositor()));
  if (kind == TViewKind::Window) {
    // The outputs it shows on, for their scale.
    static const wl_surface_listener listener{[](void* data, wl_surface*, wl_output* output) {
                                                auto& self = *static_cast<TOutputView*>(data);
                                                self.FEntered.push_back(output);
                                                self.Rescale();
                                              },
                                              [](void* data, wl_surface*, wl_output* output) {
                                                auto& self = *static_cast<TOutputView*>(data);
                                                std::erase(self.FEntered, output);
                                                self.Rescale();
                                              }};
    wl_surface_add_listener(FSurface.get(), &listener, this);
  }
  if (kind == TViewKind::Layer) {
    FLayer.reset(zwlr_layer_shell_v1_get_layer_surface(globals.LayerShell(), FSurface.get(),
                                                       output->Output.get(),
                                                       ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vimb"));
    zwlr_layer_surface_v1_set_anchor(
        FLayer.get(), ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over panels and their reserved edges too.
    zwlr_layer_surface_v1_set_exclusive_zone(FLayer.get(), -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(FLayer.get(), 1);  // exclusive
    static const zwlr_layer_surface_v1_listener listener{
        [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
           std::uint32_t height) {
          zwlr_layer_surface_v1_ack_configure(layer, serial);
          static_cast<TOutputView*>(data)->Configure(static_cast<std::int32_t>(width),
                                                     static_cast<std::int32_t>(height));
        },
        [](void* data, zwlr_layer_surface_v1*) {
          static_cast<TOutputView*>(data)->FClosed = true;
        }};
    zwlr_layer_surface_v1_add_listener(FLayer.get(), &listener, this);
  } else {
    FXdgSurface.reset(xdg_wm_base_get_xdg_surface(globals.WmBase(), FSurface.get()));
    static const xdg_surface_listener surfaceListener{
        [](void* data, xdg_surface* surface, std::uint32_t serial) {
          xdg_surface_ack_configure(surface, serial);
          auto& self = *static_cast<TOutputView*>(data);
          self.Configure(self.FPendingWidth, self.FPendingHeight);
        }};
    xdg_surface_add_listener(FXdgSurface.get(), &surfaceListener, this);
    FToplevel.reset(xdg_surface_get_toplevel(FXdgSurface.get()));
    static const xdg_toplevel_listener toplevelListener{
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
          auto& self = *static_cast<TOutputView*>(data);
          self.FPendingWidth = width;
          self.FPendingHeight = height;
        },
        [](void* data, xdg_toplevel*) { static_cast<TOutputView*>(data)->FClosed = true; },
        // configure_bounds and wm_capabilities: newer than the version bound.
        nullptr, nullptr};
    xdg_toplevel_add_listener(FToplevel.get(), &toplevelListener, this);
    xdg_toplevel_set_title(FToplevel.get(), Title);
    xdg_toplevel_set_app_id(FToplevel.get(), "vimb");
    if (kind == TViewKind::Fullscreen) {
      xdg_toplevel_set_fullscreen(FToplevel.get(), output->Output.get());
    }
  }
  if (wp_fractional_scale_manager_v1* fractional = globals.FractionalScale()) {
    FViewport.reset(wp_viewporter_get_viewport(globals.Viewporter(), FSurface.get()));
    FFractional.reset(
        wp_fractional_scale_manager_v1_get_fractional_scale(fractional, FSurface.get()));
    static const wp_fractional_scale_v1_listener listener{
        [](void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
          auto& self = *static_cast<TOutputView*>(data);
          self.FScale120 = static_cast<std::int32_t>(scale120);
          self.Rescale();
        }};
    wp_fractional_scale_v1_add_listener(FFractional.get(), &listener, this);
  }
  // The first commit, with no picture, asks for a size.
  wl_surface_commit(FSurface.get());
}

TOutputView::~TOutputView() {
  FFrame.reset();
  FFractional.reset();
  FViewport.reset();
  FToplevel.reset();
  FXdgSurface.reset();
  FLayer.reset();
  FSurface.reset();
}

std::int32_t TOutputView::Scale() const {
  if (FOutput != nullptr) {
    return FOutput->Scale;
  }
  // The plain window: the largest scale of the outputs it shows on.
  std::int32_t scale = 1;
  for (const auto& output : FGlobals.Outputs()) {
    if (std::find(FEntered.begin(), FEntered.end(), output->Output.get()) != FEntered.end()) {
      scale = std::max(scale, output->Scale);
    }
  }
  return scale;
}

std::int32_t TOutputView::LayoutLeft() const {
  return FOutput != nullptr ? FOutput->Logical.Left : 0;
}

std::int32_t TOutputView::LayoutTop() const {
  return FOutput != nullptr ? FOutput->Logical.Top : 0;
}

void TOutputView::Configure(std::int32_t logicalWidth, std::int32_t logicalHeight) {
  if (logicalWidth <= 0 || logicalHeight <= 0) {
    // The client chooses: the output's size, or the window's own.
    if (FOutput != nullptr) {
      logicalWidth = FOutput->Logical.Right - FOutput->Logical.Left;
      logicalHeight = FOutput->Logical.Bottom - FOutput->Logical.Top;
    } else if (FLogicalWidth > 0) {
      logicalWidth = FLogicalWidth;
      logicalHeight = FLogicalHeight;
    } else {
      logicalWidth = WindowWidth;
      logicalHeight = WindowHeight;
    }
  }
  FLogicalWidth = logicalWidth;
  FLogicalHeight = logicalHeight;
  Rescale();
}

void TOutputView::Rescale() {
  if (FLogicalWidth <= 0 || FLogicalHeight <= 0) {
    return;
  }
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (FScale120 > 0) {
    // A fractional scale: the picture in device pixels, shown by the
    // viewport at the surface's logical size.
    width = (FLogicalWidth * FScale120 + 60) / 120;
    height = (FLogicalHeight * FScale120 + 60) / 120;
    wp_viewport_set_destination(FViewport.get(), FLogicalWidth, FLogicalHeight);
    FBufferScale = 1;
  } else {
    FBufferScale = Scale();
    width = FLogicalWidth * FBufferScale;
    height = FLogicalHeight * FBufferScale;
  }
  if (!Configured() || width != FImage.Width || height != FImage.Height) {
    Resize(width, height);
  }
  // The scale goes with the next picture, whose frame is sent in full.
  FFirstFrame = true;
}

void TOutputView::Resize(std::int32_t width, std::int32_t height) {
  FPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
  FImage = {FPixels.data(), width, height, width};
  FBuffers[0] = std::make_unique<TShmBuffer>(FGlobals.Shm(), width, height);
  FBuffers[1] = std::make_unique<TShmBuffer>(FGlobals.Shm(), width, height);
  FTilesX = (width + TileW - 1) / TileW;
  FTilesY = (height + TileH - 1) / TileH;
  const std::size_t tiles = static_cast<std::size_t>(FTilesX) * static_cast<std::size_t>(FTilesY);
  FDamaged.assign(tiles, 1);
  FStale[0].assign(tiles, 1);
  FStale[1].assign(tiles, 1);
  FResized = true;
}

void TOutputView::OutputChanged() {
  Rescale();
}

bool TOutputView::TakeResized() {
  return std::exchange(FResized, false);
}

void TOutputView::Damage(const rain::TRect& rect) {
  const rain::TRect r = FImage.Clipped(rect, rect);
  if (r.Right <= r.Left || r.Bottom <= r.Top) {
    return;
  }
  for (std::int32_t ty = r.Top / TileH; ty <= (r.Bottom - 1) / TileH; ++ty) {
    for (std::int32_t tx = r.Left / TileW; tx <= (r.Right - 1) / TileW; ++tx) {
      const std::size_t i = static_cast<std::size_t>(ty) * FTilesX + tx;
      FDamaged[i] = 1;
      FStale[0][i] = 1;
      FStale[1][i] = 1;
    }
  }
}

template <typename F>
void TOutputView::EachRun(std::vector<std::uint8_t>& tiles, F run) {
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
      run(rain::TRect{first * TileW, ty * TileH, std::min(tx * TileW, FImage.Width),
                      std::min((ty + 1) * TileH, FImage.Height)});
    }
  }
}

void TOutputView::Present() {
  if (!Configured() || FFrame || FClosed) {
    return;
  }
  if (!FFirstFrame && std::find(FDamaged.begin(), FDamaged.end(), 1) == FDamaged.end()) {
    return;
  }
  const auto free = std::find_if(FBuffers.begin(), FBuffers.end(),
                                 [](const auto& buffer) { return !buffer->Busy(); });
  if (free == FBuffers.end()) {
    return;
  }
  const std::size_t index = static_cast<std::size_t>(free - FBuffers.begin());
  TShmBuffer& buffer = **free;
  EachRun(FStale[index], [&](const rain::TRect& r) { buffer.Image().Copy(FImage, r); });
  EachRun(FDamaged, [&](const rain::TRect& r) {
    wl_surface_damage_buffer(FSurface.get(), r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  });
  wl_surface_set_buffer_scale(FSurface.get(), FBufferScale);
  wl_surface_attach(FSurface.get(), buffer.Buffer(), 0, 0);
  static const wl_callback_listener frameListener{[](void* data, wl_callback*, std::uint32_t) {
    static_cast<TOutputView*>(data)->FFrame.reset();
  }};
  FFrame.reset(wl_surface_frame(FSurface.get()));
  wl_callback_add_listener(FFrame.get(), &frameListener, this);
  wl_surface_commit(FSurface.get());
  buffer.Attached();
  FFirstFrame = false;
}

}  // namespace wayland
