/*
 * Turns the seat's Wayland events into the calls PointerAt, ButtonPressed and KeyPressed. A
 * capabilities event makes or drops the pointer and keyboard proxies, and their listeners get back
 * to the TSeat through the user data pointer. Keymap and modifiers events build the xkb state that
 * key events read for their symbol. Each call is tested before use, so events whose call is unset
 * are dropped.
 */
#include "wayland/seat.h"

#include <sys/mman.h>
#include <unistd.h>

namespace wayland {

namespace {

TSeat& SeatOf(void* data) {
  return *static_cast<TSeat*>(data);
}

}  // namespace

TSeat::TSeat(wl_seat* seat) : FSeat(seat) {
  // Without a seat no listener is added, so no pointer or keyboard is ever made and no call comes.
  if (seat == nullptr) {
    return;
  }
  // Static because libwayland keeps the listener's address, not a copy; the same holds for the two
  // listeners below.
  static const wl_seat_listener listener{Capabilities, [](void*, wl_seat*, const char*) {}};
  wl_seat_add_listener(seat, &listener, this);
}

// Members go in reverse order: the key state, then its keymap, then the xkb context. FSeat is a
// plain pointer and is not destroyed here.
TSeat::~TSeat() = default;

// The old state and keymap go first, so when the new keymap cannot be read, key presses still
// arrive, as XKB_KEY_NoSymbol.
void TSeat::TakeKeymap(std::uint32_t format, int fd, std::uint32_t size) {
  FKeyState.reset();
  FKeymap.reset();
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    // Private, as wl_keyboard demands from version 7 on.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      // The context is made with the first keymap and kept for later ones.
      if (!FXkb) {
        FXkb.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
      }
      if (FXkb) {
        FKeymap.reset(xkb_keymap_new_from_string(FXkb.get(), static_cast<const char*>(text),
                                                 XKB_KEYMAP_FORMAT_TEXT_V1,
                                                 XKB_KEYMAP_COMPILE_NO_FLAGS));
      }
      munmap(text, size);
    }
  }
  // Reached on every path, also for an unknown format or a failed mapping, so no descriptor is
  // left open.
  close(fd);
  if (FKeymap) {
    FKeyState.reset(xkb_state_new(FKeymap.get()));
  }
}

// Each event carries the whole current set, so it is compared with the proxies held. After pointer
// and keyboard, an event with the keyboard alone drops the pointer and leaves the keyboard as it
// is.
void TSeat::Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  TSeat& self = SeatOf(data);
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (pointer && !self.FPointer) {
    static const wl_pointer_listener listener{
        // enter: the pointer hidden, its place the first position seen.
        [](void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
           wl_fixed_t y) {
          // A null surface hides the cursor. The request needs this enter's serial, so it is made
          // anew on every enter.
          wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
          TSeat& self = SeatOf(data);
          // Motion events name no surface; they use the one kept here.
          self.FPointerSurface = surface;
          if (self.PointerAt) {
            self.PointerAt(surface, wl_fixed_to_double(x), wl_fixed_to_double(y), false);
          }
        },
        // leave
        [](void* data, wl_pointer*, std::uint32_t, wl_surface*) {
          SeatOf(data).FPointerSurface = nullptr;
        },
        // motion
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
          TSeat& self = SeatOf(data);
          if (self.FPointerSurface != nullptr && self.PointerAt) {
            self.PointerAt(self.FPointerSurface, wl_fixed_to_double(x), wl_fixed_to_double(y),
                           true);
          }
        },
        // button
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
           std::uint32_t state) {
          TSeat& self = SeatOf(data);
          if (state == WL_POINTER_BUTTON_STATE_PRESSED && self.ButtonPressed) {
            self.ButtonPressed();
          }
        },
        // axis: the wheel, or a finger on a touchpad
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t value) {
          TSeat& self = SeatOf(data);
          // Only whether it turned counts, not the direction or the distance.
          if (value != 0 && self.ButtonPressed) {
            self.ButtonPressed();
          }
        },
        // frame, axis_source, axis_stop, axis_discrete
        [](void*, wl_pointer*) {}, [](void*, wl_pointer*, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
        // axis_value120: newer than the version bound.
        nullptr};
    self.FPointer.reset(wl_seat_get_pointer(seat));
    wl_pointer_add_listener(self.FPointer.get(), &listener, &self);
  } else if (!pointer && self.FPointer) {
    self.FPointer.reset();
    // A dropped pointer delivers no leave event, so its surface is forgotten here.
    self.FPointerSurface = nullptr;
  }
  if (keyboard && !self.FKeyboard) {
    static const wl_keyboard_listener listener{
        // keymap: the file is the client's to read and close.
        [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
          SeatOf(data).TakeKeymap(format, fd, size);
        },
        // enter: keys already down when the surface got the keyboard do not count.
        [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
        // leave
        [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
        // key
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
           std::uint32_t state) {
          TSeat& self = SeatOf(data);
          // Releases are ignored. As an example of the key numbers, Q is 16 in evdev and 24 in
          // xkb.
          if (state == WL_KEYBOARD_KEY_STATE_PRESSED && self.KeyPressed) {
            // xkb numbers keys from the evdev codes plus 8.
            self.KeyPressed(self.FKeyState
                                ? xkb_state_key_get_one_sym(self.FKeyState.get(), key + 8)
                                : XKB_KEY_NoSymbol);
          }
        },
        // modifiers
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked, std::uint32_t group) {
          TSeat& self = SeatOf(data);
          if (self.FKeyState) {
            // The compositor sends one layout group; it goes in as the locked layout, with the
            // depressed and latched layouts zero.
            xkb_state_update_mask(self.FKeyState.get(), depressed, latched, locked, 0, 0, group);
          }
        },
        // repeat_info
        [](void*, wl_keyboard*, std::int32_t, std::int32_t) {}};
    self.FKeyboard.reset(wl_seat_get_keyboard(seat));
    wl_keyboard_add_listener(self.FKeyboard.get(), &listener, &self);
  } else if (!keyboard && self.FKeyboard) {
    self.FKeyboard.reset();
  }
}

}  // namespace wayland
