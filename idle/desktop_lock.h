#pragma once

#include <functional>
#include <string>

#include "idle/bus_handles.h"
#include "idle/event_loop.h"

namespace idle {

// The desktop's own lock and blank, which end the saver: GNOME's
// org.gnome.ScreenSaver ActiveChanged(true), kscreenlocker's
// org.freedesktop.ScreenSaver ActiveChanged(true) on the session bus, and
// logind's Lock for this session on the system bus. Either bus may be null.
// A signal counts only from the name's owner at the time, and never from
// the service's own connection (which may own org.freedesktop.ScreenSaver
// itself, where no desktop does).
class TDesktopLock {
 public:
  using TLocked = std::function<void(const std::string& what)>;
  TDesktopLock(TEventLoop& loop, sd_bus* sessionBus, sd_bus* systemBus, TLocked locked);

 private:
  unique_bus_slot WatchActiveChanged(const char* name);
  void WatchLogind();

  TEventLoop& FLoop;
  sd_bus* FSessionBus;
  sd_bus* FSystemBus;
  TLocked FLocked;
  unique_bus_slot FGnome;
  unique_bus_slot FFreedesktop;
  unique_bus_slot FLogind;
};

}  // namespace idle
