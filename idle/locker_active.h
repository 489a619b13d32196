#pragma once

#include <functional>
#include <string>

#include "idle/bus_handles.h"
#include "idle/event_loop.h"

namespace idle {

// Whether a screen locker on the session bus says it is active (its lock
// or blank is up), from the owner of its well-known name: GetActive asked
// when the name gets an owner (or is found owned at the start), then its
// ActiveChanged signals. GNOME's org.gnome.ScreenSaver and kscreenlocker's
// org.freedesktop.ScreenSaver speak alike.
//
// Only the owner counts: a signal from anyone else is ignored, and so is
// the name while the service's own connection owns it (it serves
// org.freedesktop.ScreenSaver itself where no desktop does). An owner that
// leaves takes its lock with it: inactive.
class TLockerActive {
 public:
  // `changed` gets each change of Active(). What it throws ends the loop.
  TLockerActive(TEventLoop& loop, sd_bus* session, const char* name, const char* path,
                std::function<void()> changed);
  TLockerActive(const TLockerActive&) = delete;
  TLockerActive& operator=(const TLockerActive&) = delete;

  bool Active() const { return FActive; }

 private:
  void OwnerIs(const std::string& owner);
  void AskActive();
  void ActiveChanged(sd_bus_message* signal);
  void Set(bool active);

  TEventLoop& FLoop;
  sd_bus* FBus;
  const char* FName;
  const char* FPath;
  std::function<void()> FChanged;
  std::string FOwnConnection;
  // The unique name of the owner that counts; empty while there is none.
  std::string FOwner;
  bool FActive = false;
  unique_bus_slot FOwnerWatch;
  unique_bus_slot FSignalWatch;
  unique_bus_slot FOwnerQuestion;
  unique_bus_slot FActiveQuestion;
};

}  // namespace idle
