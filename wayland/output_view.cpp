/*
 * Turns one Wayland surface into a picture that can be drawn on at device resolution. Configure,
 * scale and output events all end in Rescale, which works out the picture's size and, when that
 * changed, has Resize drop the buffers. Draws then take a buffer through Picture and note their
 * changes through Damage, and Present commits them once the previous frame's callback has come.
 * The buffer list and the damage tracker share their indices, so they must change together. The
 * listeners run inside event dispatch and only update state; commits come from the constructor,
 * Present and AskForKeyboard.
 */
#include "wayland/output_view.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "saver/program_error.h"

namespace wayland {

namespace {

// The plain window's first size.
constexpr std::int32_t WindowWidth = 800;
constexpr std::int32_t WindowHeight = 600;
constexpr const char* Title = "Tazel's Morvix";
// The layer surface's keyboard interactivity: every key comes to it.
constexpr std::uint32_t KeyboardExclusive = 1;

}  // namespace

// `output` may be null only for the plain window, since the other kinds dereference it here. The
// listeners are static because libwayland keeps the pointer it is given, not a copy; they also
// hold `this`, so the object must not move.
TOutputView::TOutputView(TGlobals& globals, TOutput* output, TViewKind kind)
    : FGlobals(globals),
      FOutput(output),
      FPlace(output != nullptr ? output->Logical : rain::TRect{}),
      FKind(kind) {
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
    // Anchored to all four edges with no size requested, the surface is given its size by the
    // compositor in the configure event.
    zwlr_layer_surface_v1_set_anchor(
        FLayer.get(), ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over panels and their reserved edges too.
    zwlr_layer_surface_v1_set_exclusive_zone(FLayer.get(), -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(FLayer.get(), KeyboardExclusive);
    static const zwlr_layer_surface_v1_listener listener{
        [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
           std::uint32_t height) {
          // The ack precedes the commit that answers it; that commit comes later, from Present,
          // with a picture of the new size.
          zwlr_layer_surface_v1_ack_configure(layer, serial);
          static_cast<TOutputView*>(data)->Configure(static_cast<std::int32_t>(width),
                                                     static_cast<std::int32_t>(height));
        },
        [](void* data, zwlr_layer_surface_v1*) {
          // Only a flag, so nothing is destroyed inside its own event; the session looks at it
          // after dispatch.
          static_cast<TOutputView*>(data)->FClosed = true;
        }};
    zwlr_layer_surface_v1_add_listener(FLayer.get(), &listener, this);
  } else {
    FXdgSurface.reset(xdg_wm_base_get_xdg_surface(globals.WmBase(), FSurface.get()));
    static const xdg_surface_listener surfaceListener{
        [](void* data, xdg_surface* surface, std::uint32_t serial) {
          xdg_surface_ack_configure(surface, serial);
          auto& self = *static_cast<TOutputView*>(data);
          // The toplevel's size arrives first and the surface's configure completes it, so the
          // pending pair is taken over only here. A pair of zeros leaves the choice to Configure.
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
    // Requested before the first commit, so the first configure can already carry the full-screen
    // size.
    if (kind == TViewKind::Fullscreen) {
      xdg_toplevel_set_fullscreen(FToplevel.get(), output->Output.get());
    }
  }
  if (globals.Viewporter() != nullptr) {
    FViewport.reset(wp_viewporter_get_viewport(globals.Viewporter(), FSurface.get()));
  }
  if (wp_fractional_scale_manager_v1* fractional = globals.FractionalScale()) {
    FFractional.reset(
        wp_fractional_scale_manager_v1_get_fractional_scale(fractional, FSurface.get()));
    static const wp_fractional_scale_v1_listener listener{
        [](void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
          auto& self = *static_cast<TOutputView*>(data);
          // May arrive before any size is known; Rescale then returns early, and the value kept
          // here counts at the first Configure.
          self.FScale120 = static_cast<std::int32_t>(scale120);
          self.Rescale();
        }};
    wp_fractional_scale_v1_add_listener(FFractional.get(), &listener, this);
  }
  // The first commit, with no picture, asks for a size.
  wl_surface_commit(FSurface.get());
}

TOutputView::~TOutputView() {
  // Protocol order: the toplevel goes before its xdg_surface, and the objects made for the surface
  // before the surface itself. The buffers are members and go after this body.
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
  // With outputs of scale 1 and 2 both entered the result is 2; with none entered yet it stays 1.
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
  // One missing dimension replaces both. A plain window told 0 by 0 starts at 800 x 600, and later
  // keeps the size it last had.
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

std::optional<std::pair<std::int32_t, std::int32_t>> TOutputView::FractionalDeviceSize() const {
  if (FOutput == nullptr || !FViewport || !FOutput->XdgPlaced || FOutput->ModeWidth <= 0 ||
      FOutput->ModeHeight <= 0) {
    return std::nullopt;
  }
  const std::int32_t logicalWidth = FOutput->Logical.Right - FOutput->Logical.Left;
  const std::int32_t logicalHeight = FOutput->Logical.Bottom - FOutput->Logical.Top;
  // 64 bits, so the cross products below do not overflow.
  const std::int64_t modeWidth = FOutput->ModeWidth;
  const std::int64_t modeHeight = FOutput->ModeHeight;
  // Only a surface over the whole output, and an output not turned a
  // quarter (its mode and its logical size the same shape).
  if (logicalWidth != FLogicalWidth || logicalHeight != FLogicalHeight ||
      std::abs(modeWidth * logicalHeight - modeHeight * logicalWidth) >
          std::max(modeWidth, modeHeight)) {
    // The tolerance absorbs a logical size rounded to whole pixels. Mode 2560 x 1440 shown as 1707
    // x 960 gives 2457600 against 2458080, a difference of 480, within 2560. Turned to 960 x 1707
    // the difference is nearly three million, and the whole scale is used.
    return std::nullopt;
  }
  if (modeWidth == std::int64_t{logicalWidth} * FOutput->Scale &&
      modeHeight == std::int64_t{logicalHeight} * FOutput->Scale) {
    // A whole scale needs no viewport: 3840 x 2160 shown as 1920 x 1080 at scale 2 goes through
    // the buffer scale.
    return std::nullopt;
  }
  return std::pair{FOutput->ModeWidth, FOutput->ModeHeight};
}

void TOutputView::Rescale() {
  // No configure has come yet, so there is nothing to scale; Configure calls again once the size
  // is known.
  if (FLogicalWidth <= 0 || FLogicalHeight <= 0) {
    return;
  }
  std::int32_t width = 0;
  std::int32_t height = 0;
  const auto device = FractionalDeviceSize();
  if (FScale120 > 0 || device) {
    // A fractional scale: the picture in device pixels, shown by the
    // viewport at the surface's logical size.
    if (FScale120 > 0) {
      // Adding 60 rounds to the nearest pixel: 1707 at 150/120 is 2133.75 and becomes 2134.
      width = (FLogicalWidth * FScale120 + 60) / 120;
      height = (FLogicalHeight * FScale120 + 60) / 120;
    } else {
      std::tie(width, height) = *device;
    }
    wp_viewport_set_destination(FViewport.get(), FLogicalWidth, FLogicalHeight);
    // The viewport already does the scaling; a larger buffer scale would apply on top of it.
    FBufferScale = 1;
  } else {
    if (FViewport) {
      // -1 by -1 unsets the destination, so a view coming back from a fractional scale is not
      // still stretched.
      wp_viewport_set_destination(FViewport.get(), -1, -1);
    }
    FBufferScale = Scale();
    width = FLogicalWidth * FBufferScale;
    height = FLogicalHeight * FBufferScale;
  }
  // An unchanged size keeps the buffers and what is drawn in them.
  if (!Configured() || width != FWidth || height != FHeight) {
    Resize(width, height);
  }
  // The scale goes with the next frame, sent in full.
  FDamage.DamageAll();
}

// Images handed out by Picture die here with their buffers. The new picture starts without
// content, and FResized lets the session have it redrawn.
void TOutputView::Resize(std::int32_t width, std::int32_t height) {
  FWidth = width;
  FHeight = height;
  FBuffers.clear();
  FDamage.Reset(width, height);
  FResized = true;
}

bool TOutputView::OutputChanged() {
  Rescale();
  // The exchange stores the new place while comparing the old one, so a second call without a move
  // returns false. Rescale runs regardless, as the scale can change while the place does not.
  return FOutput != nullptr && std::exchange(FPlace, FOutput->Logical) != FOutput->Logical;
}

bool TOutputView::TakeResized() {
  return std::exchange(FResized, false);
}

rain::TRect TOutputView::Clipped(const rain::TRect& rect, const rain::TRect& clip) const {
  // An image without pixels, used only for its bounds, so this works before any buffer exists.
  return raster::TPixelImage{nullptr, FWidth, FHeight, FWidth}.Clipped(rect, clip);
}

// FDamage picks the buffer and asks for one to be made or dropped through these callbacks. A drop
// shifts later indices down, so an index should not be kept across calls.
std::size_t TOutputView::DrawTarget() {
  return FDamage.Draw(
      [this](std::size_t i) { return FBuffers[i]->Busy(); },
      [this] { FBuffers.push_back(std::make_unique<TShmBuffer>(FGlobals.Shm(), FWidth, FHeight)); },
      [this](std::size_t i) { FBuffers.erase(FBuffers.begin() + static_cast<std::ptrdiff_t>(i)); });
}

void TOutputView::CopyCells(std::size_t to, std::size_t from, const rain::TRect& rect) {
  FBuffers[to]->Image().Copy(FBuffers[from]->Image(), rect);
}

// The target is chosen first, since Touch may copy cells into it from another buffer. Take the
// reference anew for each draw: it lasts no longer than its buffer.
raster::TPixelImage& TOutputView::Picture(const rain::TRect& area, bool opaque) {
  const std::size_t index = DrawTarget();
  FDamage.Touch(area, opaque, [this](std::size_t to, std::size_t from, const rain::TRect& rect) {
    CopyCells(to, from, rect);
  });
  return FBuffers[index]->Image();
}

void TOutputView::Damage(const rain::TRect& rect) {
  FDamage.Damage(rect);
}

void TOutputView::AskForKeyboard() {
  // Before the first configure the constructor's own request still stands, and toplevels have no
  // such setting.
  if (FLayer && Configured() && !FClosed) {
    // A commit with nothing new but this: the compositor looks again at
    // which surface takes the keyboard.
    zwlr_layer_surface_v1_set_keyboard_interactivity(FLayer.get(), KeyboardExclusive);
    wl_surface_commit(FSurface.get());
  }
}

std::optional<saver::TClock::time_point> TOutputView::WaitingSince() const {
  return FWaitingSince;
}

void TOutputView::Present() {
  // While a callback is outstanding, changes keep gathering in FDamage and go out together in a
  // later call.
  if (!Configured() || FFrame || FClosed || !FDamage.Damaged()) {
    return;
  }
  // Rescale can mark everything damaged with no draw following, and Resize leaves no buffers, so
  // one is made sure of before Show.
  DrawTarget();
  const std::size_t index = FDamage.Show(
      [this](std::size_t to, std::size_t from, const rain::TRect& rect) {
        CopyCells(to, from, rect);
      },
      [this](const rain::TRect& r) {
        // Damage is given in buffer pixels, the picture's own coordinates, so no scale is applied.
        wl_surface_damage_buffer(FSurface.get(), r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      });
  TShmBuffer& buffer = *FBuffers[index];
  wl_surface_set_buffer_scale(FSurface.get(), FBufferScale);
  wl_surface_attach(FSurface.get(), buffer.Buffer(), 0, 0);
  static const wl_callback_listener frameListener{[](void* data, wl_callback*, std::uint32_t) {
    auto& self = *static_cast<TOutputView*>(data);
    // Frees the way for the next Present; nothing is sent from here.
    self.FFrame.reset();
    self.FWaitingSince.reset();
  }};
  // The frame request belongs to the commit that follows it, so it must come before that commit.
  FFrame.reset(wl_surface_frame(FSurface.get()));
  wl_callback_add_listener(FFrame.get(), &frameListener, this);
  wl_surface_commit(FSurface.get());
  // From the commit on the compositor may read these pixels; DrawTarget asks Busy before drawing
  // in a buffer again.
  buffer.Attached();
  FWaitingSince = saver::TClock::now();
}

}  // namespace wayland
