#pragma once

#include <optional>

#include "saver/options.h"

namespace wayland {

// Whether the options and the environment ask for the Wayland front end:
// the saver over every monitor or the plain window, WAYLAND_DISPLAY set, and
// neither --x11 nor --display.
bool WantsWayland(const saver::TOptions& options);

// Runs the saver on the compositor WAYLAND_DISPLAY names until it ends;
// returns the exit status, or nothing when no compositor answers there (the
// X11 program runs instead). Failures come as TProgramError.
std::optional<int> RunSaver(const saver::TOptions& options);

}  // namespace wayland
