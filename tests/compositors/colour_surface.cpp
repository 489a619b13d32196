// Another program's surface for the tests, painted one colour the saver
// never paints, held until killed:
//
//   vimb_colour_surface fullscreen RRGGBB
//     an xdg-shell window made full screen before anything else shows (a
//     video player's), filled with the colour at every size it is given;
//   vimb_colour_surface panel RRGGBB HEIGHT
//     a layer-shell surface on the top layer, along the output's top edge,
//     reserving HEIGHT pixels for itself (an exclusive zone, as a panel or
//     a bar does).
//
// Prints "ready" once the compositor has taken its first coloured buffer.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Shared by main and the listeners, which get it as their user data. OnGlobal fills the first four
// pointers, and a null one means that the compositor did not offer that interface. Configured ends
// main's first wait and Closed its second.
struct TState {
  wl_compositor* Compositor = nullptr;
  wl_shm* Shm = nullptr;
  xdg_wm_base* WmBase = nullptr;
  zwlr_layer_shell_v1* LayerShell = nullptr;
  wl_surface* Surface = nullptr;
  std::uint32_t Colour = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool Configured = false;
  bool Closed = false;
};

// Ends the whole process, so callers need no error path after it.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "vimb_colour_surface: %s\n", what);
  std::exit(1);
}

// A buffer of the surface's size filled with its colour, attached and
// committed; released by the compositor when done with it.
void Paint(TState& state) {
  // A size of 0 in a configure event leaves the choice to the client, so a fallback is needed: a
  // buffer cannot have an empty side.
  const std::int32_t width = state.Width > 0 ? state.Width : 640;
  const std::int32_t height = state.Height > 0 ? state.Height : 480;
  // Four bytes per pixel with no padding between rows: 800 by 600 gives a stride of 3200 and a
  // size of 1920000 bytes.
  const std::int32_t stride = width * 4;
  const std::size_t size = static_cast<std::size_t>(stride) * height;
  const int fd = memfd_create("vimb-colour", MFD_CLOEXEC);
  // A new memfd has length 0, so it must be given its size before it is mapped and filled.
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
    Fail("no shared memory");
  }
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    Fail("mmap failed");
  }
  auto* words = static_cast<std::uint32_t*>(pixels);
  for (std::size_t i = 0; i < size / 4; ++i) {
    // The format ignores the top byte. Colour 00FF00 is stored as the word FF00FF00.
    words[i] = 0xFF000000u | state.Colour;
  }
  // Only this process's view goes away; the pixels stay in the memory behind the descriptor.
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(state.Shm, fd, static_cast<std::int32_t>(size));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, so the pool can go at once. The descriptor can be
  // closed too, because libwayland duplicates it when it queues the request.
  wl_shm_pool_destroy(pool);
  close(fd);
  // Static because libwayland keeps the pointer to the listener, which must outlive this call.
  // Each repaint makes a new buffer, and the release event is where the old one is destroyed.
  static const wl_buffer_listener release = {[](void*, wl_buffer* b) { wl_buffer_destroy(b); }};
  wl_buffer_add_listener(buffer, &release, nullptr);
  wl_surface_attach(state.Surface, buffer, 0, 0);
  // Damage is given in buffer pixels. This request exists from version 4 of wl_surface, which is
  // why OnGlobal binds the compositor at 4.
  wl_surface_damage_buffer(state.Surface, 0, 0, width, height);
  wl_surface_commit(state.Surface);
}

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  auto& state = *static_cast<TState*>(data);
  // The registry announces interfaces by name, so the text is compared, not the pointer.
  const auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
  if (is(wl_compositor_interface)) {
    state.Compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (is(wl_shm_interface)) {
    state.Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (is(xdg_wm_base_interface)) {
    state.WmBase =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (is(zwlr_layer_shell_v1_interface)) {
    // Asks for at most version 3 and never for more than is offered, as binding above the
    // announced version is a protocol error. An offer of 4 binds 3, an offer of 2 binds 2.
    state.LayerShell = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(
        registry, name, &zwlr_layer_shell_v1_interface, version < 3 ? version : 3));
  }
}

const wl_registry_listener RegistryListener = {OnGlobal, [](void*, wl_registry*, std::uint32_t) {}};

// A client that leaves pings unanswered may be taken for a hung one.
const xdg_wm_base_listener WmBaseListener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }};

// This event closes a configure sequence: the toplevel listener has already stored the size when
// it arrives. The acknowledgement must precede the commit in Paint, so that the commit counts as
// the answer to this configure.
const xdg_surface_listener XdgSurfaceListener = {
    [](void* data, xdg_surface* surface, std::uint32_t serial) {
      auto& state = *static_cast<TState*>(data);
      xdg_surface_ack_configure(surface, serial);
      Paint(state);
      state.Configured = true;
    }};

// Records the size without painting, since the xdg_surface event that follows does that.
const xdg_toplevel_listener ToplevelListener = {
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
      auto& state = *static_cast<TState*>(data);
      state.Width = width;
      state.Height = height;
    },
    [](void* data, xdg_toplevel*) { static_cast<TState*>(data)->Closed = true; },
    nullptr,   // configure_bounds: not sent at the version bound
    nullptr};  // wm_capabilities: the same

// Here one event carries both size and serial, so the handler does alone what the two xdg
// listeners above do together.
const zwlr_layer_surface_v1_listener LayerListener = {
    [](void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
       std::uint32_t height) {
      auto& state = *static_cast<TState*>(data);
      zwlr_layer_surface_v1_ack_configure(surface, serial);
      state.Width = static_cast<std::int32_t>(width);
      state.Height = static_cast<std::int32_t>(height);
      Paint(state);
      state.Configured = true;
    },
    [](void* data, zwlr_layer_surface_v1*) { static_cast<TState*>(data)->Closed = true; }};

}  // namespace

int main(int argc, char** argv) {
  // With too few arguments the mode stays empty and fails the check below, so argv[2], and argv[3]
  // for a panel, exist wherever they are read.
  const std::string mode = argc > 2 ? argv[1] : "";
  if (!((mode == "fullscreen" && argc == 3) || (mode == "panel" && argc == 4))) {
    Fail("usage: vimb_colour_surface fullscreen RRGGBB | panel RRGGBB HEIGHT");
  }
  TState state;
  state.Colour = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 16));
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    Fail("no compositor");
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, &state);
  // The round trip returns after the announced globals have gone through OnGlobal, so the pointers
  // can be tested right after it.
  wl_display_roundtrip(display);
  if (state.Compositor == nullptr || state.Shm == nullptr) {
    Fail("no wl_compositor or wl_shm");
  }
  state.Surface = wl_compositor_create_surface(state.Compositor);
  if (mode == "fullscreen") {
    if (state.WmBase == nullptr) {
      Fail("no xdg_wm_base");
    }
    xdg_wm_base_add_listener(state.WmBase, &WmBaseListener, nullptr);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(state.WmBase, state.Surface);
    xdg_surface_add_listener(surface, &XdgSurfaceListener, &state);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &ToplevelListener, &state);
    xdg_toplevel_set_title(toplevel, "vimb-test-player");
    xdg_toplevel_set_app_id(toplevel, "vimb-test-player");
    // The null output leaves the choice of monitor to the compositor.
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
  } else {
    if (state.LayerShell == nullptr) {
      Fail("no zwlr_layer_shell_v1");
    }
    const std::int32_t height = std::atoi(argv[3]);
    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        state.LayerShell, state.Surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_TOP, "vimb-test-panel");
    zwlr_layer_surface_v1_add_listener(layer, &LayerListener, &state);
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Width 0 asks the compositor to set the width, which the protocol allows only with both the
    // left and right edges anchored.
    zwlr_layer_surface_v1_set_size(layer, 0, static_cast<std::uint32_t>(height));
    zwlr_layer_surface_v1_set_exclusive_zone(layer, height);
  }
  // This first commit must carry no buffer. It presents the role and the requests above to the
  // compositor, which replies with the first configure; Paint attaches a buffer only then.
  wl_surface_commit(state.Surface);
  // The configure handlers run inside the dispatch and set the flag after painting. A lost
  // connection makes the dispatch negative and ends the wait as well.
  while (!state.Configured && wl_display_dispatch(display) >= 0) {
  }
  // Paint's commit may still be queued here. The round trip sends it and waits until the
  // compositor has processed it, so "ready" is not printed early.
  wl_display_roundtrip(display);
  std::printf("ready\n");
  // Output to a pipe is buffered in full, so without the flush a waiting parent would not see the
  // line.
  std::fflush(stdout);
  // Dispatching goes on so that pings are answered, new sizes painted and released buffers
  // destroyed.
  while (!state.Closed && wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
