/*
 * Builds the hold-offs that the available buses allow and answers for them as one. FScreenSaver
 * stays outside the list because SetActive needs its concrete type, so AnyHoldsOff asks it first
 * and then walks FHoldOffs. Without a session bus it stays null and SetActive does nothing.
 */
#include "idle/hold_offs.h"

#include <utility>

#include "idle/logind_idle_block.h"
#include "idle/powerdevil_inhibitions.h"
#include "idle/service_log.h"

namespace idle {

THoldOffs::THoldOffs(const THoldOffContext& context, const IHoldOff::TChanged& changed,
                     std::function<void()> userActivity) {
  if (context.SessionBus != nullptr) {
    FScreenSaver = std::make_unique<TScreenSaverService>(context.Loop, context.SessionBus, changed,
                                                         std::move(userActivity));
    FHoldOffs.push_back(
        std::make_unique<TPowerDevilInhibitions>(context.Loop, context.SessionBus, changed));
  }
  if (context.SystemBus != nullptr) {
    FHoldOffs.push_back(
        std::make_unique<TLogindIdleBlock>(context.Loop, context.SystemBus, changed));
  } else {
    Log("no system bus: logind's idle locks (systemd-inhibit --what=idle) are not honoured");
  }
}

bool THoldOffs::AnyHoldsOff() const {
  if (FScreenSaver && FScreenSaver->HoldsOff()) {
    return true;
  }
  // With both buses null this list is empty, and the answer is false.
  for (const auto& holdOff : FHoldOffs) {
    if (holdOff->HoldsOff()) {
      return true;
    }
  }
  return false;
}

void THoldOffs::SetActive(bool active) {
  if (FScreenSaver) {
    FScreenSaver->SetActive(active);
  }
}

}  // namespace idle
