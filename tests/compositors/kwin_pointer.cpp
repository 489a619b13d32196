// Moves KWin's pointer through its fake-input protocol, which KWin offers
// only with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 set:
//
//   vimb_kwin_pointer X Y [X Y...]
//
// goes to each point (logical coordinates) in turn, 300 ms apart, and holds
// the device for another 300 ms. KWin does not deliver every fake event, so
// the tests use it only to bring the pointer over a surface at all.
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "fake-input-client-protocol.h"

namespace {

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3) {
    *static_cast<org_kde_kwin_fake_input**>(data) = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3));
  }
}

const wl_registry_listener RegistryListener = {OnGlobal, [](void*, wl_registry*, uint32_t) {}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: vimb_kwin_pointer X Y [X Y...]\n");
    return 1;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "vimb_kwin_pointer: no compositor\n");
    return 1;
  }
  org_kde_kwin_fake_input* input = nullptr;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, &input);
  wl_display_roundtrip(display);
  if (input == nullptr) {
    std::fprintf(stderr, "vimb_kwin_pointer: no org_kde_kwin_fake_input (version 3)\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(input, "vimb tests", "to move the pointer");
  for (int i = 1; i + 1 < argc; i += 2) {
    org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_double(std::atof(argv[i])),
                                                    wl_fixed_from_double(std::atof(argv[i + 1])));
    wl_display_roundtrip(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  org_kde_kwin_fake_input_destroy(input);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return 0;
}
