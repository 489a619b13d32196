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
struct TDesktopLockReports {
  // The desktop now reports itself locked (it did not before).
  std::function<void(const std::string& what)> Locked;
  // No source reports it locked any more.
  std::function<void(const std::string& what)> Unlocked;
  // logind's Lock for this session: lockers that listen to logind are
  // about to lock.
  std::function<void(const std::string& what)> LockAsked;
};

class TDesktopLock {
 public:
  TDesktopLock(TEventLoop& loop, sd_bus* sessionBus, sd_bus* systemBus,
               TDesktopLockReports reports);

  // Whether any source reports the desktop locked now.
  bool Locked() const { return FActive; }
  // Empty when logind's LockSession can lock this service's session; else
  // why not, for the log.
  std::string WhyNoLockSession() const;
  // Asks logind to lock this session; `failed` gets the error when the
  // call fails.
  void LockSession(std::function<void(const std::string& error)> failed);

 private:
  unique_bus_slot WatchActiveChanged(const char* name);
  void WatchLogind();

  TEventLoop& FLoop;
  sd_bus* FSessionBus;
  sd_bus* FSystemBus;
  TDesktopLockReports FReports;
  std::string FSessionPath;
  bool FActive = false;
  unique_bus_slot FLockCall;
  unique_bus_slot FGnome;
  unique_bus_slot FFreedesktop;
  unique_bus_slot FLogind;
};

}  // namespace idle
