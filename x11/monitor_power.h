#pragma once

#include "x11/xlib.h"

#include <optional>

#include "saver/monitor_power.h"

namespace x11 {

// The monitors' power through the server's DPMS extension. Debian 12's
// libXext hears of no change (it has no DPMSSelectInput), so it is asked.
class TDpmsMonitors final : public saver::IMonitorPower {
 public:
  // None where the server has no DPMS (Xvfb, the dummy driver, XWayland) or
  // its monitors cannot be powered down: then nothing is asked again.
  static std::optional<TDpmsMonitors> Find(Display* display);

  saver::TMonitorPower Power() override;

 private:
  explicit TDpmsMonitors(Display* display) : FDisplay(display) {}

  Display* FDisplay;
};

}  // namespace x11
