#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <functional>
#include <memory>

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
  // (moved false: a surface came under it, or it came over one) and on every
  // movement (moved true).
  std::function<void(wl_surface* surface, double x, double y, bool moved)> PointerAt;
  // A button pressed, or the wheel turned.
  std::function<void()> ButtonPressed;
  // A key pressed: its symbol in the keyboard's keymap and state (Q with
  // Shift, q without), or XKB_KEY_NoSymbol.
  std::function<void(xkb_keysym_t symbol)> KeyPressed;

 private:
  static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
  // The keyboard's keymap, from the file the compositor sent (closed here).
  void TakeKeymap(std::uint32_t format, int fd, std::uint32_t size);

  wl_seat* FSeat;
  TProxy<wl_pointer> FPointer;
  TProxy<wl_keyboard> FKeyboard;
  wl_surface* FPointerSurface = nullptr;
  struct TXkbContextUnref {
    void operator()(xkb_context* p) const { xkb_context_unref(p); }
  };
  struct TXkbKeymapUnref {
    void operator()(xkb_keymap* p) const { xkb_keymap_unref(p); }
  };
  struct TXkbStateUnref {
    void operator()(xkb_state* p) const { xkb_state_unref(p); }
  };
  std::unique_ptr<xkb_context, TXkbContextUnref> FXkb;
  std::unique_ptr<xkb_keymap, TXkbKeymapUnref> FKeymap;
  std::unique_ptr<xkb_state, TXkbStateUnref> FKeyState;
};

}  // namespace wayland
