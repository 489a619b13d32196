#include "idle/service_state.h"

namespace idle {

TActions TServiceState::OnIdle() {
  FIdle = true;
  // A count under way shows the saver when it ends.
  if (FSaver != TSaver::None || FHeldOff || FCounting) {
    return {};
  }
  FSaver = TSaver::Shown;
  return {TAction::ShowSaver};
}

TActions TServiceState::OnUserBack() {
  return EndStretch();
}

TActions TServiceState::OnLocked() {
  // The rest of this stretch belongs to the desktop's lock or blank.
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
  FSaver = TSaver::Shown;
  return {TAction::ShowSaver};
}

void TServiceState::OnSaverEnded() {
  FSaver = TSaver::None;
}

TActions TServiceState::OnIdleSourceRestarted() {
  FIdle = false;
  return StopCount();
}

TActions TServiceState::EndStretch() {
  FIdle = false;
  TActions actions = StopCount();
  if (FSaver == TSaver::Shown) {
    FSaver = TSaver::Ending;
    actions.push_back(TAction::EndSaver);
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

}  // namespace idle
