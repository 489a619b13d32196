#pragma once

#include <cstddef>

namespace saver {

// How the saver's window comes to cover every monitor.
enum class TCoverWay {
  // Full screen through the window manager (EWMH): the manager keeps it
  // above other windows and fits it to new layouts.
  Manager,
  // A window no manager touches (override-redirect), over the whole screen:
  // with no manager, with one that cannot stretch a full-screen window over
  // several monitors, or with one that did not make it full screen.
  ByItself,
};

// Decided at the start and again on every change of the monitors.
TCoverWay ChooseCover(bool managerRuns, std::size_t monitorCount, bool managerSpansMonitors);

}  // namespace saver
