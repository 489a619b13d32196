#pragma once

#include <chrono>

#include "saver/saver_screen.h"

namespace saver {

// The monitors' power as the display server reports it: only On shows a picture.
enum class TMonitorPower { On, Standby, Suspend, Off };

// Where the display server reports the monitors' power (X11's DPMS).
class IMonitorPower {
 public:
  virtual ~IMonitorPower() = default;
  virtual TMonitorPower Power() = 0;
};

// How often the monitors' power is looked at: a round trip to the server,
// seldom enough to cost nothing, often enough that the rain is back within a
// second of the monitors waking.
constexpr std::chrono::seconds MonitorPowerLookInterval{1};

// The saver screen standing still while the monitors are off, for a server
// that reports their power but sends no event when it changes. The power is
// looked at on the screen's own timeline: running, at the first step due
// once a look is due (no wake-up of its own); paused, nothing else is due,
// so the look is the only wake-up, once a second.
class TMonitorPowerPause {
 public:
  // The first look comes with the first step of the screen started at `start`.
  TMonitorPowerPause(TSaverScreen& screen, IMonitorPower& monitors, TClock::time_point start);

  // The clock has reached Deadline(): the look when due, then the screen's steps.
  void TimeReached(TClock::time_point now);
  TClock::time_point Deadline() const;

 private:
  TSaverScreen& FScreen;
  IMonitorPower& FMonitors;
  TClock::time_point FNextLook;
};

}  // namespace saver
