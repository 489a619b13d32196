#pragma once

#include <functional>
#include <list>
#include <optional>
#include <string>

#include "idle/bus_handles.h"
#include "idle/event_loop.h"
#include "idle/locker_active.h"
#include "idle/logind_session.h"

namespace idle {

struct TDesktopLockReports {
  // The desktop now reports itself locked (it did not before).
  std::function<void(const std::string& what)> Locked;
  // No source reports it locked any more.
  std::function<void(const std::string& what)> Unlocked;
  // logind's Lock signal for this session: lockers that listen to logind
  // are about to lock.
  std::function<void(const std::string& what)> LockAsked;
};

// Whether the desktop is locked (or blanked by its locker), as its sources
// say: GNOME's org.gnome.ScreenSaver and kscreenlocker's
// org.freedesktop.ScreenSaver on the session bus (GetActive, then
// ActiveChanged, from the name's owner only and never from the service's
// own connection), and the LockedHint of this session in logind on the
// system bus. Either bus may be null. It also passes on logind's Lock
// request and asks logind to lock the session.
class TDesktopLock {
 public:
  TDesktopLock(TEventLoop& loop, sd_bus* sessionBus, sd_bus* systemBus,
               TDesktopLockReports reports);
  TDesktopLock(const TDesktopLock&) = delete;
  TDesktopLock& operator=(const TDesktopLock&) = delete;

  // Any source reports locked now.
  bool Locked() const;
  // Empty when logind's LockSession can work for this service's session;
  // else why not, in words for the log.
  std::string WhyNoLockSession() const;
  // Asks logind to lock this session; asynchronous: `failed` gets the
  // error's text, from the loop, should the call fail or be impossible.
  void LockSession(std::function<void(const std::string& error)> failed);

 private:
  // A source changed (`what` says how): reports the change of the whole,
  // if any.
  void SourceChanged(const std::string& what);

  TEventLoop& FLoop;
  TDesktopLockReports FReports;
  bool FLocked = false;
  std::optional<TLockerActive> FGnome;
  std::optional<TLockerActive> FFreedesktop;
  std::optional<TLogindSession> FLogind;
  // Failures of LockSession still to be told.
  std::list<unique_event_source> FRefusals;
};

}  // namespace idle
