#pragma once

#include <functional>
#include <list>
#include <string>

#include "idle/bus_handles.h"
#include "idle/event_loop.h"

namespace idle {

// This service's session as logind knows it, on the system bus: whether
// logind says it is locked (the session's LockedHint, which lockers that
// follow logind set), logind's Lock signal for it (a request to those
// lockers), and asking logind to lock it.
class TLogindSession {
 public:
  // `lockedHintChanged` gets each change of LockedHint(), `lockAsked` each
  // Lock signal. What they throw ends the loop.
  TLogindSession(TEventLoop& loop, sd_bus* system, std::function<void()> lockedHintChanged,
                 std::function<void()> lockAsked);
  TLogindSession(const TLogindSession&) = delete;
  TLogindSession& operator=(const TLogindSession&) = delete;

  // Whether logind knows this service's session at all.
  bool Known() const { return !FPath.empty(); }
  bool LockedHint() const { return FLockedHint; }
  // org.freedesktop.login1.Session.Lock; `failed` gets the error's text
  // should logind refuse. Only for a known session.
  void Lock(std::function<void(const std::string& error)> failed);

 private:
  void PropertiesChanged(sd_bus_message* signal);
  // Asks for the value again; a newer question replaces one under way.
  void ReadAgain();
  void Set(bool locked);

  TEventLoop& FLoop;
  sd_bus* FBus;
  std::function<void()> FLockedHintChanged;
  std::function<void()> FLockAsked;
  std::string FPath;
  bool FLockedHint = false;
  unique_bus_slot FLockWatch;
  unique_bus_slot FPropertiesWatch;
  unique_bus_slot FOwnerWatch;
  unique_bus_slot FRead;
  // The Lock calls whose answers are still to come.
  std::list<unique_bus_slot> FLockCalls;
};

}  // namespace idle
