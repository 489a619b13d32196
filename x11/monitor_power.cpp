#include "x11/monitor_power.h"

namespace x11 {

std::optional<TDpmsMonitors> TDpmsMonitors::Find(Display* display) {
  int eventBase = 0;
  int errorBase = 0;
  if (!DPMSQueryExtension(display, &eventBase, &errorBase) || !DPMSCapable(display)) {
    return std::nullopt;
  }
  return TDpmsMonitors(display);
}

saver::TMonitorPower TDpmsMonitors::Power() {
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  // Disabled (xset -dpms), the server never powers the monitors down; it can
  // be enabled again, so it is asked again.
  if (!DPMSInfo(FDisplay, &level, &enabled) || !enabled) {
    return saver::TMonitorPower::On;
  }
  switch (level) {
    case DPMSModeStandby:
      return saver::TMonitorPower::Standby;
    case DPMSModeSuspend:
      return saver::TMonitorPower::Suspend;
    case DPMSModeOff:
      return saver::TMonitorPower::Off;
    default:
      return saver::TMonitorPower::On;
  }
}

}  // namespace x11
