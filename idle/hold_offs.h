#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "idle/bus_handles.h"
#include "idle/event_loop.h"
#include "idle/hold_off.h"
#include "idle/screensaver_service.h"

namespace idle {

// What a hold-off may use: the service's loop and its bus connections
// (either may be null). A name the service owns is owned on this session
// connection, so the service can tell its own signals from the desktop's.
struct THoldOffContext {
  TEventLoop& Loop;
  sd_bus* SessionBus;
  sd_bus* SystemBus;
};

// Every hold-off the service honours besides what its idle source honours
// by itself, built in this one place: programs' inhibits through
// org.freedesktop.ScreenSaver (served here where no desktop serves it),
// KDE's PowerDevil, logind's idle lock. Each calls `changed` when whether
// it holds off may have changed.
class THoldOffs {
 public:
  // `userActivity`: a program said the user is there (SimulateUserActivity).
  // Without a system bus, one line says that logind's idle locks are not
  // honoured.
  THoldOffs(const THoldOffContext& context, const IHoldOff::TChanged& changed,
            std::function<void()> userActivity);
  bool AnyHoldsOff() const;
  // The saver shows (true) or has ended, for org.freedesktop.ScreenSaver's
  // GetActive and ActiveChanged.
  void SetActive(bool active);

 private:
  std::unique_ptr<TScreenSaverService> FScreenSaver;
  std::vector<std::unique_ptr<IHoldOff>> FHoldOffs;
};

}  // namespace idle
