/*
 * Defines TProxy, a unique_ptr that lets a Wayland object go through the destroy function for its
 * type. Overload resolution on the pointer picks the function, so one stateless deleter serves
 * every kind listed. An owner does not keep the connection alive: it must be reset or destroyed
 * before wl_display_disconnect.
 */
#pragma once

#include <wayland-client.h>

#include <memory>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wayland {

// One owner per Wayland object: the request that lets it go is sent once,
// when the owner goes. Each kind's destructor request is its own function.
struct TProxyDestroyer {
  // A registry has no destructor request, so this only frees the client's proxy.
  void operator()(wl_registry* p) const { wl_registry_destroy(p); }
  void operator()(wl_compositor* p) const { wl_compositor_destroy(p); }
  void operator()(wl_shm* p) const { wl_shm_destroy(p); }
  void operator()(wl_seat* p) const { wl_seat_destroy(p); }
  void operator()(wl_output* p) const { wl_output_destroy(p); }
  void operator()(wl_surface* p) const { wl_surface_destroy(p); }
  void operator()(wl_buffer* p) const { wl_buffer_destroy(p); }
  void operator()(wl_callback* p) const { wl_callback_destroy(p); }
  void operator()(wl_pointer* p) const { wl_pointer_destroy(p); }
  void operator()(wl_keyboard* p) const { wl_keyboard_destroy(p); }
  void operator()(xdg_wm_base* p) const { xdg_wm_base_destroy(p); }
  // An xdg_surface must outlive its xdg_toplevel, and a wl_surface the role objects made from it.
  // The deleter cannot enforce that; whoever holds the owners resets them in order.
  void operator()(xdg_surface* p) const { xdg_surface_destroy(p); }
  void operator()(xdg_toplevel* p) const { xdg_toplevel_destroy(p); }
  void operator()(zxdg_output_manager_v1* p) const { zxdg_output_manager_v1_destroy(p); }
  void operator()(zxdg_output_v1* p) const { zxdg_output_v1_destroy(p); }
  void operator()(zwlr_layer_shell_v1* p) const { zwlr_layer_shell_v1_destroy(p); }
  void operator()(zwlr_layer_surface_v1* p) const { zwlr_layer_surface_v1_destroy(p); }
  void operator()(wp_viewporter* p) const { wp_viewporter_destroy(p); }
  void operator()(wp_viewport* p) const { wp_viewport_destroy(p); }
  void operator()(wp_fractional_scale_manager_v1* p) const {
    wp_fractional_scale_manager_v1_destroy(p);
  }
  void operator()(wp_fractional_scale_v1* p) const { wp_fractional_scale_v1_destroy(p); }
};
// A type without an overload above fails to compile where its owner is destroyed, so a new
// protocol object needs a line there first.
template <typename T>
using TProxy = std::unique_ptr<T, TProxyDestroyer>;

}  // namespace wayland
