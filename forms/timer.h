#pragma once

#include <windows.h>

#include "forms/events.h"
#include "forms/handles.h"
#include "forms/timer_resolution.h"

namespace forms {

class TWinControl;

// A timer driven by WM_TIMER messages to its owner's window, so its handler
// runs on the user-interface thread between other messages. It runs while it
// is enabled, has an interval and a handler, and its owner has a window.
class TTimer {
 public:
  explicit TTimer(TWinControl& owner);
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  ~TTimer();

  // Both restart the count; they throw EFormsError when the system refuses
  // a timer.
  void SetInterval(UINT milliseconds);
  void SetEnabled(bool enabled);
  bool Enabled() const { return FEnabled; }
  // A precise timer holds the system's 1 ms clock while it runs: on Windows
  // a 50 ms timer then fires every 50 ms, not every 62.5 (four ticks of the
  // default 15.6 ms clock).
  void SetPrecise(bool precise);

  TNotifyEvent OnTimer;

 private:
  friend class TWinControl;
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }
  void UpdateTimer();
  // Kills the timer and gives back what it holds (the window going kills
  // it too).
  void Stop();
  void Timer();

  TWinControl& FOwner;
  UINT FInterval = 1000;
  bool FEnabled = true;
  bool FPrecise = false;
  unique_timer FTimer;
  // Held exactly while a precise timer runs.
  unique_timer_resolution FResolution;
};

}  // namespace forms
