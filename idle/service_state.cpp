#include "idle/service_state.h"

namespace idle {

TActions TServiceState::OnIdle() {
  FIdle = true;
  // A count under way shows the saver when it ends.
  if (FSaver != TSaver::None || FHeldOff || FCounting) {
    return {};
  }
  return ShowSaver();
}

TActions TServiceState::OnUserBack() {
  return EndStretch();
}

TActions TServiceState::OnUserBackAtSaver() {
  if (FSaver != TSaver::Shown) {
    return EndStretch();
  }
  // The stretch is over for the idle source; the saver stays for its own
  // rules, and the lock delay runs on.
  FIdle = false;
  return StopCount();
}

TActions TServiceState::OnLocked() {
  // The rest of this stretch belongs to the desktop's lock or blank, or to
  // the lock that was asked for and is now up.
  FLocking = false;
  return EndStretch();
}

TActions TServiceState::OnHoldOff(bool heldOff) {
  const bool wasHeldOff = FHeldOff;
  FHeldOff = heldOff;
  if (heldOff) {
    return StopCount();
  }
  if (wasHeldOff && FIdle && FSaver == TSaver::None && !FCounting) {
    FCounting = true;
    return {TAction::StartIdleCount};
  }
  return {};
}

TActions TServiceState::OnUserActivity() {
  // The stretch so far no longer counts, though the idle source saw no input.
  const bool idle = FIdle;
  TActions restart = EndStretch();
  FIdle = idle;
  FCounting = true;
  restart.push_back(TAction::StartIdleCount);
  return restart;
}

TActions TServiceState::OnIdleCountEnded() {
  if (!FCounting) {
    return {};
  }
  FCounting = false;
  if (!FIdle || FHeldOff || FSaver != TSaver::None) {
    return {};
  }
  return ShowSaver();
}

TActions TServiceState::OnLockCountEnded() {
  if (!FLockCounting) {
    return {};
  }
  FLockCounting = false;
  if (FSaver != TSaver::Shown || FLocking) {
    return {};
  }
  FLocking = true;
  return {TAction::Lock};
}

TActions TServiceState::OnSleepComing() {
  if (!FLockAfterSaver || FLocking) {
    return {};
  }
  FLocking = true;
  TActions actions = StopLockCount();
  actions.push_back(TAction::Lock);
  return actions;
}

void TServiceState::OnLockFailed() {
  FLocking = false;
}

TActions TServiceState::OnSaverEnded() {
  FSaver = TSaver::None;
  // Gone within the grace: no lock. A lock already on its way goes on.
  return StopLockCount();
}

TActions TServiceState::OnIdleSourceRestarted() {
  FIdle = false;
  return StopCount();
}

TActions TServiceState::ShowSaver() {
  FSaver = TSaver::Shown;
  if (!FLockAfterSaver) {
    return {TAction::ShowSaver};
  }
  FLockCounting = true;
  return {TAction::ShowSaver, TAction::StartLockCount};
}

TActions TServiceState::EndStretch() {
  FIdle = false;
  TActions actions = StopCount();
  if (FSaver == TSaver::Shown && !FLocking) {
    FSaver = TSaver::Ending;
    actions.push_back(TAction::EndSaver);
    const TActions stopLock = StopLockCount();
    actions.insert(actions.end(), stopLock.begin(), stopLock.end());
  }
  return actions;
}

TActions TServiceState::StopCount() {
  if (!FCounting) {
    return {};
  }
  FCounting = false;
  return {TAction::StopIdleCount};
}

TActions TServiceState::StopLockCount() {
  if (!FLockCounting) {
    return {};
  }
  FLockCounting = false;
  return {TAction::StopLockCount};
}

}  // namespace idle
