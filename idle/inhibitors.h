#pragma once

#include <functional>
#include <optional>

#include "idle/bus_handles.h"
#include "idle/hold_off.h"
#include "idle/logind_idle_block.h"
#include "idle/powerdevil_inhibitions.h"
#include "idle/screensaver_service.h"

namespace idle {

// Every inhibitor programs use that the session's idle source does not
// honour by itself: org.freedesktop.ScreenSaver (served here where no
// desktop serves it), KDE's PowerDevil, and logind's idle lock. Any one of
// them holds the saver off.
class TInhibitors final : public IHoldOff {
 public:
  // `system` may be null where there is no system bus: logind's lock is
  // then not followed. `changed` and `userActivity` as for
  // TScreenSaverService.
  TInhibitors(sd_bus* session, sd_bus* system, const TChanged& changed,
              std::function<void()> userActivity);

  bool HoldsOff() const override;
  // The saver shows (true) or has ended: for org.freedesktop.ScreenSaver.
  void SetActive(bool active) { FScreenSaver.SetActive(active); }

 private:
  TScreenSaverService FScreenSaver;
  TPowerDevilInhibitions FPowerDevil;
  std::optional<TLogindIdleBlock> FLogind;
};

// The system bus attached to `loop`, or null where there is none: then one
// line on stderr says that logind's idle locks are not honoured.
unique_bus OpenSystemBus(sd_event* loop);

}  // namespace idle
