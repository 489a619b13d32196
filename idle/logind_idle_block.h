#pragma once

#include "idle/bus_handles.h"
#include "idle/event_loop.h"
#include "idle/hold_off.h"

namespace idle {

// logind's idle lock: while its BlockInhibited names "idle" (a program ran
// `systemd-inhibit --what=idle`, or took the lock through
// org.freedesktop.login1.Manager.Inhibit), it holds the saver off. It
// follows the property's changes, and logind leaving or coming back.
class TLogindIdleBlock final : public IHoldOff {
 public:
  // `system` is a connection to the system bus. What `changed` throws ends
  // the loop.
  TLogindIdleBlock(TEventLoop& loop, sd_bus* system, TChanged changed);
  TLogindIdleBlock(const TLogindIdleBlock&) = delete;
  TLogindIdleBlock& operator=(const TLogindIdleBlock&) = delete;

  bool HoldsOff() const override { return FBlocked; }

 private:
  void PropertiesChanged(sd_bus_message* signal);
  // Asks for the value again; a newer question replaces one under way.
  void ReadAgain();
  void Set(bool blocked);

  TEventLoop& FLoop;
  sd_bus* FBus;
  TChanged FChanged;
  bool FBlocked = false;
  unique_bus_slot FPropertiesWatch;
  unique_bus_slot FOwnerWatch;
  unique_bus_slot FRead;
};

}  // namespace idle
