// A program that keeps the screen awake the Wayland way, as a video player
// does: a window (xdg-shell toplevel, a plain grey picture) whose surface
// holds a zwp_idle_inhibitor_v1. The compositor honours the inhibitor while
// the window is visible. It prints "shown" once the window has its picture
// (and the inhibitor), and holds both until it is killed.
//
//   idle_inhibit_client [--no-inhibitor]   the window alone, for comparison
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 240;

// Filled by the callbacks while main dispatches events. A pointer stays null when the compositor
// does not announce that global, and main tests for that after its first roundtrip.
struct TClient {
  wl_compositor* Compositor = nullptr;
  wl_shm* Shm = nullptr;
  xdg_wm_base* WmBase = nullptr;
  zwp_idle_inhibit_manager_v1* Inhibitors = nullptr;
  bool Configured = false;
};

// Called for each global the registry announces. It compares interface names and binds the ones
// this client uses, at fixed versions; the rest are ignored.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t /*version*/) {
  auto& client = *static_cast<TClient*>(data);
  // As a string_view, == compares the text of the names; two char pointers would compare
  // addresses.
  const std::string_view bound = interface;
  if (bound == wl_compositor_interface.name) {
    client.Compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (bound == wl_shm_interface.name) {
    client.Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (bound == xdg_wm_base_interface.name) {
    client.WmBase =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (bound == zwp_idle_inhibit_manager_v1_interface.name) {
    client.Inhibitors = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

// A client that leaves pings unanswered may be treated as hung, so the pong goes out at once with
// the same serial.
void OnPing(void*, xdg_wm_base* base, uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener WmBaseListener = {OnPing};

// xdg-shell wants the configure acknowledged before the commit that brings the first buffer. The
// flag ends the wait in main, which then attaches the picture.
void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<TClient*>(data)->Configured = true;
}
const xdg_surface_listener SurfaceListener = {OnSurfaceConfigure};

// The suggested size is ignored: the picture stays 320 by 240.
void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
// Bound at version 1: the later events never come.
const xdg_toplevel_listener ToplevelListener = {OnToplevelConfigure, OnToplevelClose, nullptr,
                                                nullptr};

// Makes the picture in shared memory: 320 * 4 = 1280 bytes a row, times 240 rows = 307200 bytes.
// Returns null if the memory cannot be made, sized or mapped.
wl_buffer* GreyBuffer(wl_shm* shm) {
  const int stride = Width * 4;
  const int size = stride * Height;
  const int fd = memfd_create("idle-inhibit-client", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) {
    return nullptr;
  }
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    return nullptr;
  }
  // With 0x80 in each byte, red, green and blue are all 128, a mid grey. XRGB8888 ignores the
  // fourth byte.
  std::memset(pixels, 0x80, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, Width, Height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and libwayland sent its own duplicate of the
  // descriptor, so both handles can go here.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  const bool inhibit = !(argc > 1 && std::string_view(argv[1]) == "--no-inhibitor");
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "idle_inhibit_client: no compositor\n");
    return 1;
  }
  TClient client;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, &client);
  // When this returns, the compositor has answered the registry request, so OnGlobal has seen the
  // globals it offers.
  wl_display_roundtrip(display);
  // The inhibit manager is required only when an inhibitor is wanted, so the comparison run also
  // works without that protocol.
  if (client.Compositor == nullptr || client.Shm == nullptr || client.WmBase == nullptr ||
      (inhibit && client.Inhibitors == nullptr)) {
    std::fprintf(stderr, "idle_inhibit_client: the compositor lacks a global it needs\n");
    return 1;
  }
  xdg_wm_base_add_listener(client.WmBase, &WmBaseListener, nullptr);
  wl_surface* surface = wl_compositor_create_surface(client.Compositor);
  xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(client.WmBase, surface);
  xdg_surface_add_listener(shellSurface, &SurfaceListener, &client);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
  xdg_toplevel_add_listener(toplevel, &ToplevelListener, nullptr);
  xdg_toplevel_set_title(toplevel, "a film");
  // A commit without a buffer asks for the first configure. Attaching a buffer before that
  // configure is a protocol error.
  wl_surface_commit(surface);
  while (!client.Configured && wl_display_dispatch(display) >= 0) {
  }
  wl_buffer* buffer = GreyBuffer(client.Shm);
  if (buffer == nullptr) {
    std::fprintf(stderr, "idle_inhibit_client: no picture\n");
    return 1;
  }
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage(surface, 0, 0, Width, Height);
  if (inhibit) {
    // Made before the commit that maps the window, so the window is not shown without it. It is
    // never destroyed and lasts as long as the connection.
    zwp_idle_inhibit_manager_v1_create_inhibitor(client.Inhibitors, surface);
  }
  wl_surface_commit(surface);
  // Waits until the compositor has processed the commit, so that "shown" is not printed too early.
  wl_display_roundtrip(display);
  std::printf("shown\n");
  // Into a pipe stdout is fully buffered, and a reader would wait in vain for the line.
  std::fflush(stdout);

  // Serve the compositor (pings) until killed.
  while (wl_display_dispatch(display) >= 0) {
  }
  std::fprintf(stderr, "idle_inhibit_client: the compositor went\n");
  return 1;
}
