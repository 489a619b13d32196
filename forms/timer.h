#pragma once

#include <windows.h>

#include "forms/events.h"
#include "forms/handles.h"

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

  TNotifyEvent OnTimer;

 private:
  friend class TWinControl;
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }
  void UpdateTimer();
  void Timer();

  TWinControl& FOwner;
  UINT FInterval = 1000;
  bool FEnabled = true;
  unique_timer FTimer;
};

}  // namespace forms
