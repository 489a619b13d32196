/*
 * Keeps a granted clock request in FPeriodMs, which is both the proof that it is held and the
 * period End needs; moves zero the source, so only one owner gives it back.
 */
#include "forms/timer_resolution.h"

#include <utility>

namespace forms {

TTimerResolutionCalls& TimerResolutionCalls() {
  static TTimerResolutionCalls calls{::timeBeginPeriod, ::timeEndPeriod};
  return calls;
}

unique_timer_resolution::unique_timer_resolution(UINT periodMs) {
  if (TimerResolutionCalls().Begin(periodMs) == TIMERR_NOERROR) {
    FPeriodMs = periodMs;
  }
}

unique_timer_resolution::unique_timer_resolution(unique_timer_resolution&& other) noexcept
    : FPeriodMs(std::exchange(other.FPeriodMs, 0)) {}

unique_timer_resolution& unique_timer_resolution::operator=(
    unique_timer_resolution&& other) noexcept {
  if (this != &other) {
    // Must come first: the next line overwrites the only record of this request's period.
    reset();
    FPeriodMs = std::exchange(other.FPeriodMs, 0);
  }
  return *this;
}

void unique_timer_resolution::reset() {
  // Every request granted is given back once, with the same period.
  if (FPeriodMs != 0) {
    TimerResolutionCalls().End(std::exchange(FPeriodMs, 0));
  }
}

}  // namespace forms
