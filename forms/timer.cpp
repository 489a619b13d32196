/*
 * Keeps a window timer in step with its settings. A setter that changes a value calls UpdateTimer,
 * which stops the running timer and starts a new one if the conditions hold. Assigning OnTimer
 * does not call it, so set the handler before the setting meant to start the timer.
 */
#include "forms/timer.h"

#include <algorithm>
#include <utility>

#include "forms/control.h"
#include "forms/errors.h"

namespace forms {

namespace {

constexpr UINT PreciseClockMs = 1;

}  // namespace

TTimer::TTimer(TWinControl& owner) : FOwner(owner) {
  // The owner holds a plain pointer until the destructor removes it, so it must outlive the timer.
  FOwner.FTimers.push_back(this);
}

TTimer::~TTimer() {
  Stop();
  std::erase(FOwner.FTimers, this);
}

void TTimer::SetInterval(UINT milliseconds) {
  if (milliseconds != FInterval) {
    FInterval = milliseconds;
    UpdateTimer();
  }
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled != FEnabled) {
    FEnabled = enabled;
    UpdateTimer();
  }
}

void TTimer::SetPrecise(bool precise) {
  if (precise != FPrecise) {
    FPrecise = precise;
    UpdateTimer();
  }
}

void TTimer::UpdateTimer() {
  Stop();
  if (!FEnabled || FInterval == 0 || !OnTimer || !FOwner.HandleAllocated()) {
    return;
  }
  // Asked for before the timer starts, so its first interval is precise too;
  // given back at once when the timer is refused.
  unique_timer_resolution resolution;
  if (FPrecise) {
    resolution = unique_timer_resolution(PreciseClockMs);
  }
  if (::SetTimer(FOwner.Handle(), Id(), FInterval, nullptr) == 0) {
    throw EFormsError("Not enough timers available");
  }
  // Taken over only once SetTimer has succeeded, so a refusal leaves nothing to kill.
  FTimer = unique_timer(FOwner.Handle(), Id());
  FResolution = std::move(resolution);
}

void TTimer::Stop() {
  FTimer.reset();
  FResolution.reset();
}

void TTimer::Timer() {
  // A WM_TIMER already queued can still arrive after the timer is disabled.
  if (FEnabled && OnTimer) {
    OnTimer();
  }
}

}  // namespace forms
