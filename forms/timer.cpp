#include "forms/timer.h"

#include <algorithm>

#include "forms/control.h"
#include "forms/errors.h"

namespace forms {

TTimer::TTimer(TWinControl& owner) : FOwner(owner) {
  FOwner.FTimers.push_back(this);
}

TTimer::~TTimer() {
  FTimer.reset();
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

void TTimer::UpdateTimer() {
  FTimer.reset();
  if (!FEnabled || FInterval == 0 || !OnTimer || !FOwner.HandleAllocated()) {
    return;
  }
  if (::SetTimer(FOwner.Handle(), Id(), FInterval, nullptr) == 0) {
    throw EFormsError("Not enough timers available");
  }
  FTimer = unique_timer(FOwner.Handle(), Id());
}

void TTimer::Timer() {
  if (FEnabled && OnTimer) {
    OnTimer();
  }
}

}  // namespace forms
