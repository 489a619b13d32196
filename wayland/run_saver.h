#pragma once

#include <optional>

#include "saver/input_report.h"
#include "saver/options.h"

namespace wayland {

// Whether the options and the environment ask for the Wayland front end:
// the saver over every monitor or the plain window, WAYLAND_DISPLAY set, and
// neither --x11 nor --display.
bool WantsWayland(const saver::TOptions& options);

// Runs the saver on the compositor WAYLAND_DISPLAY names until it ends;
// returns the exit status, or nothing when no compositor answers there (the
// X11 program runs instead). The saver over every output tells `report` of
// the input that reaches it. Failures come as TProgramError.
std::optional<int> RunSaver(const saver::TOptions& options, saver::TInputReport& report);

}  // namespace wayland
