#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>

#include "wayland/handles.h"

namespace wayland {

// The seat's pointer and keyboard while the compositor gives them, their
// events turned into calls. The pointer is hidden over every surface it
// enters.
class TSeat {
 public:
  explicit TSeat(wl_seat* seat);
  ~TSeat();
  TSeat(const TSeat&) = delete;
  TSeat& operator=(const TSeat&) = delete;

  // The pointer over `surface` at surface-local logical (x, y): on entering
  // and on every movement.
  std::function<void(wl_surface* surface, double x, double y)> PointerAt;
  // A button pressed, or the wheel turned.
  std::function<void()> ButtonPressed;
  // A key pressed: its evdev code.
  std::function<void(std::uint32_t key)> KeyPressed;

 private:
  static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);

  wl_seat* FSeat;
  TProxy<wl_pointer> FPointer;
  TProxy<wl_keyboard> FKeyboard;
  wl_surface* FPointerSurface = nullptr;
};

}  // namespace wayland
