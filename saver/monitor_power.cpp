#include "saver/monitor_power.h"

namespace saver {

namespace {

// Standby and suspend blank the monitors as off does; only the wake-up is quicker.
bool Shown(TMonitorPower power) {
  return power == TMonitorPower::On;
}

}  // namespace

TMonitorPowerPause::TMonitorPowerPause(TSaverScreen& screen, IMonitorPower& monitors,
                                       TClock::time_point start)
    : FScreen(screen), FMonitors(monitors), FNextLook(start) {}

void TMonitorPowerPause::TimeReached(TClock::time_point now) {
  if (now >= FNextLook) {
    FNextLook = now + MonitorPowerLookInterval;
    if (Shown(FMonitors.Power())) {
      FScreen.Resume(now);
    } else {
      FScreen.Pause();
    }
  }
  FScreen.TimeReached(now);
}

TClock::time_point TMonitorPowerPause::Deadline() const {
  // Running, the screen's next step comes first; paused, it waits for ever.
  return FScreen.Paused() ? FNextLook : FScreen.Deadline();
}

}  // namespace saver
