#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rain/draw_surface.h"
#include "saver/program_error.h"
#include "wayland/handles.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wayland {

// One output (monitor) as the compositor describes it: its place and size
// in the layout's (logical) coordinates, and its scale.
class TGlobals;

// No compositor answers where WAYLAND_DISPLAY points.
class TNoCompositor : public saver::TProgramError {
 public:
  using saver::TProgramError::TProgramError;
};

struct TOutput {
  TGlobals* Owner = nullptr;
  std::uint32_t Name = 0;  // the global's name, which its removal names
  TProxy<wl_output> Output;
  TProxy<zxdg_output_v1> XdgOutput;
  std::int32_t Scale = 1;
  // From xdg-output where the compositor has it, else from wl_output.
  rain::TRect Logical;
  bool XdgPlaced = false;
  std::int32_t ModeWidth = 0;
  std::int32_t ModeHeight = 0;
  // Described whole at least once.
  bool Ready = false;
  // Parts of a new description came, its end (done) not yet.
  bool Changing = false;
};

// The compositor's globals the saver uses, bound at the versions whose
// events it handles, and its outputs as they come and go.
class TGlobals {
 public:
  // Connects to the compositor WAYLAND_DISPLAY names and binds its globals;
  // throws TNoCompositor when there is none, TProgramError when it lacks
  // what every path needs (wl_compositor, wl_shm). The globals' first
  // events (outputs described, the seat's devices) come with the next
  // round trip, once their listeners are in place.
  TGlobals();
  ~TGlobals();
  TGlobals(const TGlobals&) = delete;
  TGlobals& operator=(const TGlobals&) = delete;

  wl_display* Display() const { return FDisplay; }
  wl_compositor* Compositor() const { return FCompositor.get(); }
  wl_shm* Shm() const { return FShm.get(); }
  wl_seat* Seat() const { return FSeat.get(); }
  zwlr_layer_shell_v1* LayerShell() const { return FLayerShell.get(); }
  xdg_wm_base* WmBase() const { return FWmBase.get(); }
  // Both or neither: a scale between whole numbers needs the viewport to
  // show a picture of device size at the surface's logical size.
  wp_fractional_scale_manager_v1* FractionalScale() const {
    return FViewporter ? FFractionalScale.get() : nullptr;
  }
  wp_viewporter* Viewporter() const { return FViewporter.get(); }
  const std::vector<std::unique_ptr<TOutput>>& Outputs() const { return FOutputs; }
  // Some output is being described anew: the layout is half old, half new.
  bool OutputChanging() const;

  // Told when an output is described whole (again) and when it has gone
  // (before it is let go).
  std::function<void(TOutput&)> OutputChanged;
  std::function<void(TOutput&)> OutputRemoved;

  // Sends what was asked, reads and handles the compositor's events
  // without blocking; throws TProgramError when the connection failed.
  void Dispatch();
  // A round trip: every event sent before it has been handled.
  void Roundtrip();
  // Sends what was asked; the connection's file descriptor, to wait on.
  int Flush();
  // Throws TProgramError for a protocol error or a lost connection.
  [[noreturn]] void Failed() const;
  void OutputDone(TOutput& output);

 private:
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  void AddOutput(std::uint32_t name, std::uint32_t version);
  void DescribeByXdg(TOutput& output);

  wl_display* FDisplay = nullptr;
  TProxy<wl_registry> FRegistry;
  TProxy<wl_compositor> FCompositor;
  TProxy<wl_shm> FShm;
  TProxy<wl_seat> FSeat;
  TProxy<zwlr_layer_shell_v1> FLayerShell;
  TProxy<xdg_wm_base> FWmBase;
  TProxy<zxdg_output_manager_v1> FXdgOutputs;
  TProxy<wp_viewporter> FViewporter;
  TProxy<wp_fractional_scale_manager_v1> FFractionalScale;
  std::vector<std::unique_ptr<TOutput>> FOutputs;
};

}  // namespace wayland
