#pragma once

#include <windows.h>

#include <mmsystem.h>

namespace forms {

// The calls that ask the system for a finer clock and give it back; the
// test in the process replaces them to watch what is asked (Wine's timers
// are exact whatever is asked).
struct TTimerResolutionCalls {
  MMRESULT(WINAPI* Begin)(UINT periodMs);
  MMRESULT(WINAPI* End)(UINT periodMs);
};
TTimerResolutionCalls& TimerResolutionCalls();

// Windows delivers timer messages on its clock's tick, 15.6 ms unless the
// process asks for finer: while an owner lives, the clock ticks every
// `periodMs` for this process. A request the system refuses holds nothing;
// the timers then keep the coarser tick.
class unique_timer_resolution {
 public:
  unique_timer_resolution() = default;
  explicit unique_timer_resolution(UINT periodMs);
  unique_timer_resolution(unique_timer_resolution&& other) noexcept;
  unique_timer_resolution& operator=(unique_timer_resolution&& other) noexcept;
  ~unique_timer_resolution() { reset(); }

  explicit operator bool() const { return FPeriodMs != 0; }
  void reset();

 private:
  UINT FPeriodMs = 0;  // 0: nothing held
};

}  // namespace forms
