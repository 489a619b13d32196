// A pointer device for tests on wlroots compositors: makes a
// zwlr_virtual_pointer_v1 on the default seat and turns lines on stdin into
// its requests, answering each with "ok" once the compositor has taken it
// in (a round trip). It holds the device until stdin closes.
//
//   abs X Y WIDTH HEIGHT   to X, Y within a WIDTH x HEIGHT layout
//   rel DX DY              move by DX, DY
//   button CODE 1|0        press or release (Linux input code, 0x110 left)
//   wheel STEPS            vertical wheel, positive downwards
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct TGlobals {
  zwlr_virtual_pointer_manager_v1* Manager = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t /*version*/) {
  auto* globals = static_cast<TGlobals*>(data);
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    globals->Manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

// Requests carry a time in milliseconds; only its order matters here.
uint32_t Now() {
  static uint32_t time = 0;
  return time += 10;
}

bool Perform(zwlr_virtual_pointer_v1* pointer, const char* line) {
  unsigned x = 0;
  unsigned y = 0;
  unsigned width = 0;
  unsigned height = 0;
  double dx = 0;
  double dy = 0;
  unsigned code = 0;
  unsigned pressed = 0;
  int steps = 0;
  if (std::sscanf(line, "abs %u %u %u %u", &x, &y, &width, &height) == 4) {
    zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), x, y, width, height);
  } else if (std::sscanf(line, "rel %lf %lf", &dx, &dy) == 2) {
    zwlr_virtual_pointer_v1_motion(pointer, Now(), wl_fixed_from_double(dx),
                                   wl_fixed_from_double(dy));
  } else if (std::sscanf(line, "button %i %u", &code, &pressed) == 2) {
    zwlr_virtual_pointer_v1_button(
        pointer, Now(), code,
        pressed != 0 ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  } else if (std::sscanf(line, "wheel %d", &steps) == 1) {
    const uint32_t time = Now();
    zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer, time, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                          wl_fixed_from_int(15 * steps), steps);
  } else {
    return false;
  }
  zwlr_virtual_pointer_v1_frame(pointer);
  return true;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fputs("virtual-pointer: no Wayland compositor\n", stderr);
    return 1;
  }
  TGlobals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, &globals);
  wl_display_roundtrip(display);
  if (globals.Manager == nullptr) {
    std::fputs("virtual-pointer: the compositor has no zwlr_virtual_pointer_manager_v1\n", stderr);
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.Manager, nullptr);
  wl_display_roundtrip(display);
  std::puts("ready");
  std::fflush(stdout);
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    if (!Perform(pointer, line)) {
      std::fprintf(stderr, "virtual-pointer: cannot read '%s'\n", line);
      return 2;
    }
    if (wl_display_roundtrip(display) < 0) {
      std::fputs("virtual-pointer: the compositor has gone\n", stderr);
      return 1;
    }
    std::puts("ok");
    std::fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(globals.Manager);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return 0;
}
