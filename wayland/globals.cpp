/*
 * Connects to the Wayland compositor, binds the globals it announces and keeps a list of its
 * outputs up to date. Registry events enter through Global and GlobalRemove; an output's own
 * events fill in its TOutput piece by piece until a done event hands it to OutputDone, which
 * settles its rectangle and tells OutputChanged. The handlers run while events are dispatched, as
 * in Roundtrip and Dispatch, so the callbacks run there too. Listeners carry bare pointers to
 * TGlobals and TOutput, which must therefore stay at one address while their proxies live.
 */
#include "wayland/globals.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "saver/program_error.h"

namespace wayland {

namespace {

// Versions whose every event the listeners here handle.
constexpr std::uint32_t CompositorVersion = 4;  // damage_buffer
constexpr std::uint32_t OutputVersion = 3;
constexpr std::uint32_t XdgOutputVersion = 3;
constexpr std::uint32_t SeatVersion = 5;
constexpr std::uint32_t WmBaseVersion = 2;
constexpr std::uint32_t LayerShellVersion = 4;

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
  // Binding above the offered version is a protocol error, and binding above the wanted one would
  // bring events the listeners have no handler for. An output offered at 4 is bound at 3, one
  // offered at 2 stays at 2.
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// The serial must come back unchanged; a client that leaves pings unanswered may be treated as
// hung.
void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener WmBaseListener{Ping};

// wl_output's events.
void Geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
              std::int32_t, const char*, const char*, std::int32_t) {
  auto& output = *static_cast<TOutput*>(data);
  output.Changing = true;
  // Gives the rectangle a corner and no size; OutputDone adds the size from the mode. Once
  // xdg-output has placed the output, its logical position must not be overwritten by this one.
  if (!output.XdgPlaced) {
    output.Logical = {x, y, x, y};
  }
}
void Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
          std::int32_t) {
  // A compositor may list modes that are not in use; only the current one gives the output's size.
  if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
    auto& output = *static_cast<TOutput*>(data);
    output.Changing = true;
    output.ModeWidth = width;
    output.ModeHeight = height;
  }
}
void Scale(void* data, wl_output*, std::int32_t factor) {
  auto& output = *static_cast<TOutput*>(data);
  output.Changing = true;
  // OutputDone divides by the scale, so it must never be 0.
  output.Scale = std::max(factor, 1);
}

// zxdg_output_v1's events.
void LogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  auto& output = *static_cast<TOutput*>(data);
  output.Changing = true;
  // Position and size come as separate events, so a move carries the size known so far: {0, 0,
  // 1920, 1080} moved to (1920, 0) becomes {1920, 0, 3840, 1080}.
  const std::int32_t width = output.Logical.Right - output.Logical.Left;
  const std::int32_t height = output.Logical.Bottom - output.Logical.Top;
  output.Logical = {x, y, x + width, y + height};
  output.XdgPlaced = true;
}
void LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  auto& output = *static_cast<TOutput*>(data);
  output.Changing = true;
  // Measured from the present corner, which LogicalPosition later moves along with the size, so
  // the two events may come in either order.
  output.Logical.Right = output.Logical.Left + width;
  output.Logical.Bottom = output.Logical.Top + height;
  output.XdgPlaced = true;
}
// Older xdg-output versions end a description with this event, while version 3 leaves that to
// wl_output's done. Both lead to OutputDone, which may therefore run more than once for one
// change.
void XdgDone(void* data, zxdg_output_v1*) {
  auto& output = *static_cast<TOutput*>(data);
  output.Owner->OutputDone(output);
}
// Fills the slots for name and description: libwayland aborts when an event arrives for a null
// handler, even if its content is of no use.
void Named(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener XdgOutputListener{LogicalPosition, LogicalSize, XdgDone, Named,
                                                Named};

}  // namespace

TGlobals::TGlobals() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // Null lets libwayland find the socket itself; `name` serves only the error message.
  FDisplay = wl_display_connect(nullptr);
  if (FDisplay == nullptr) {
    throw TNoCompositor(
        std::string("cannot connect to the Wayland compositor '") + (name ? name : "") + "'",
        saver::StatusFailure);
  }
  // libwayland keeps the pointer and makes no copy, so the listener must outlive the registry.
  static const wl_registry_listener listener{Global, GlobalRemove};
  FRegistry.reset(wl_display_get_registry(FDisplay));
  wl_registry_add_listener(FRegistry.get(), &listener, this);
  // The registry's announcements arrive during this round trip, so a required global still unset
  // after it is one the compositor did not announce.
  Roundtrip();
  if (!FCompositor) {
    throw saver::TProgramError("the compositor has no wl_compositor", saver::StatusFailure);
  }
  if (!FShm) {
    throw saver::TProgramError("the compositor has no wl_shm", saver::StatusFailure);
  }
}

// Every proxy must go before the connection it belongs to. Left to the members' own destructors,
// they would be destroyed after the disconnect.
TGlobals::~TGlobals() {
  FOutputs.clear();
  FFractionalScale.reset();
  FViewporter.reset();
  FXdgOutputs.reset();
  FWmBase.reset();
  FLayerShell.reset();
  FSeat.reset();
  FShm.reset();
  FCompositor.reset();
  FRegistry.reset();
  wl_display_disconnect(FDisplay);
}

void TGlobals::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                      std::uint32_t version) {
  auto& self = *static_cast<TGlobals*>(data);
  const std::string_view kind = interface;
  if (kind == wl_compositor_interface.name) {
    self.FCompositor.reset(
        Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, CompositorVersion));
  } else if (kind == wl_shm_interface.name) {
    self.FShm.reset(Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1));
  } else if (kind == wl_seat_interface.name && !self.FSeat) {
    // The first seat wins; another one matches no branch and is ignored.
    self.FSeat.reset(Bind<wl_seat>(registry, name, &wl_seat_interface, version, SeatVersion));
  } else if (kind == zwlr_layer_shell_v1_interface.name) {
    self.FLayerShell.reset(Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                     version, LayerShellVersion));
  } else if (kind == xdg_wm_base_interface.name) {
    self.FWmBase.reset(
        Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, WmBaseVersion));
    xdg_wm_base_add_listener(self.FWmBase.get(), &WmBaseListener, nullptr);
  } else if (kind == zxdg_output_manager_v1_interface.name) {
    self.FXdgOutputs.reset(Bind<zxdg_output_manager_v1>(
        registry, name, &zxdg_output_manager_v1_interface, version, XdgOutputVersion));
    // Outputs may be announced before this manager. Those already bound get their xdg-output here,
    // later ones in AddOutput.
    for (const auto& output : self.FOutputs) {
      self.DescribeByXdg(*output);
    }
  } else if (kind == wp_viewporter_interface.name) {
    self.FViewporter.reset(
        Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1));
  } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
    self.FFractionalScale.reset(Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1));
  } else if (kind == wl_output_interface.name) {
    self.AddOutput(name, version);
  }
}

void TGlobals::AddOutput(std::uint32_t name, std::uint32_t version) {
  auto output = std::make_unique<TOutput>();
  output->Name = name;
  output->Owner = this;
  output->Output.reset(
      Bind<wl_output>(FRegistry.get(), name, &wl_output_interface, version, OutputVersion));
  // The two null slots are name and description, events that begin with version 4; OutputVersion
  // holds the bind at 3 or below, so they are not called.
  static const wl_output_listener listener{Geometry,
                                           Mode,
                                           [](void* data, wl_output*) {
                                             auto& output = *static_cast<TOutput*>(data);
                                             output.Owner->OutputDone(output);
                                           },
                                           Scale,
                                           nullptr,
                                           nullptr};
  // The listener keeps the TOutput's address. It lives on the heap, so it stays put when FOutputs
  // grows and moves its pointers.
  wl_output_add_listener(output->Output.get(), &listener, output.get());
  FOutputs.push_back(std::move(output));
  DescribeByXdg(*FOutputs.back());
}

void TGlobals::DescribeByXdg(TOutput& output) {
  // Reached from AddOutput and from the manager's arrival; the second test keeps one xdg-output
  // per output whichever comes first.
  if (FXdgOutputs && !output.XdgOutput) {
    output.XdgOutput.reset(
        zxdg_output_manager_v1_get_xdg_output(FXdgOutputs.get(), output.Output.get()));
    zxdg_output_v1_add_listener(output.XdgOutput.get(), &XdgOutputListener, &output);
  }
}

void TGlobals::OutputDone(TOutput& output) {
  // A 3840 x 2160 mode at scale 2 with its corner at (1920, 0) becomes {1920, 0, 3840, 1080}.
  if (!output.XdgPlaced) {
    // Without xdg-output: the mode's size in the output's scale.
    output.Logical.Right = output.Logical.Left + output.ModeWidth / output.Scale;
    output.Logical.Bottom = output.Logical.Top + output.ModeHeight / output.Scale;
  }
  // Set before the callback, so that a receiver asking OutputChanging finds this output settled.
  output.Ready = true;
  output.Changing = false;
  if (OutputChanged) {
    OutputChanged(output);
  }
}

bool TGlobals::OutputChanging() const {
  return std::any_of(FOutputs.begin(), FOutputs.end(),
                     [](const auto& output) { return output->Changing; });
}

void TGlobals::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto& self = *static_cast<TGlobals*>(data);
  const auto found = std::find_if(self.FOutputs.begin(), self.FOutputs.end(),
                                  [name](const auto& output) { return output->Name == name; });
  // The name may belong to a global of another kind, which is not tracked here.
  if (found == self.FOutputs.end()) {
    return;
  }
  // The callback is the receiver's last chance to drop pointers to this output: erasing it
  // destroys the TOutput and its proxies.
  if (self.OutputRemoved) {
    self.OutputRemoved(**found);
  }
  self.FOutputs.erase(found);
}

void TGlobals::Failed() const {
  const int error = wl_display_get_error(FDisplay);
  if (error == EPROTO) {
    // The interface can stay null when the error has no known object, hence the substitute text
    // below.
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(FDisplay, &interface, &id);
    throw saver::TProgramError("Wayland protocol error " + std::to_string(code) + " on " +
                                   (interface != nullptr ? interface->name : "an object") + " " +
                                   std::to_string(id),
                               saver::StatusFailure);
  }
  // With no error recorded, the message falls back to the text for a broken pipe.
  throw saver::TProgramError(std::string("lost the connection to the Wayland compositor: ") +
                                 std::strerror(error != 0 ? error : EPIPE),
                             saver::StatusFailure);
}

void TGlobals::Roundtrip() {
  if (wl_display_roundtrip(FDisplay) < 0) {
    Failed();
  }
}

int TGlobals::Flush() {
  while (wl_display_flush(FDisplay) < 0) {
    if (errno != EAGAIN) {
      Failed();
    }
    // The socket is full: wait until the compositor reads.
    pollfd connection{wl_display_get_fd(FDisplay), POLLOUT, 0};
    // The result needs no check: after a signal or a hangup the loop flushes again, and that call
    // reports what is wrong.
    poll(&connection, 1, -1);
  }
  return wl_display_get_fd(FDisplay);
}

void TGlobals::Dispatch() {
  // Reads what has arrived, then handles it; never blocks.
  while (wl_display_prepare_read(FDisplay) != 0) {
    // prepare_read refuses while events are queued, so the queue is emptied until it agrees.
    // Success announces a read that must end in read_events or cancel_read.
    if (wl_display_dispatch_pending(FDisplay) < 0) {
      Failed();
    }
  }
  pollfd connection{wl_display_get_fd(FDisplay), POLLIN, 0};
  // Hangups and errors go to read_events as well, so that a lost connection ends in Failed instead
  // of passing for a quiet moment.
  if (poll(&connection, 1, 0) > 0 && (connection.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    if (wl_display_read_events(FDisplay) < 0) {
      Failed();
    }
  } else {
    wl_display_cancel_read(FDisplay);
  }
  // read_events only queues what it read; the handlers run here.
  if (wl_display_dispatch_pending(FDisplay) < 0) {
    Failed();
  }
}

}  // namespace wayland
