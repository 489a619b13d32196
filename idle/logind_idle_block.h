#pragma once

#include <string>

#include "idle/bus_handles.h"
#include "idle/hold_off.h"

namespace idle {

// logind's idle lock: while its BlockInhibited names "idle" (a program ran
// `systemd-inhibit --what=idle`, or took the lock through
// org.freedesktop.login1.Manager.Inhibit), it holds the saver off. It
// follows the property's changes, and logind leaving or coming back.
class TLogindIdleBlock final : public IHoldOff {
 public:
  // `system` is a connection to the system bus. `changed` may not throw.
  TLogindIdleBlock(sd_bus* system, TChanged changed);
  TLogindIdleBlock(const TLogindIdleBlock&) = delete;
  TLogindIdleBlock& operator=(const TLogindIdleBlock&) = delete;

  bool HoldsOff() const override { return FBlocked; }

 private:
  static int OnPropertiesChanged(sd_bus_message* signal, void* self, sd_bus_error* error);
  static int OnOwnerChanged(sd_bus_message* signal, void* self, sd_bus_error* error);
  static int OnValue(sd_bus_message* reply, void* self, sd_bus_error* error);

  // Asks for the value again (its answer comes to OnValue); a negative errno
  // when the call cannot be sent.
  int ReadAgain();
  void Set(bool blocked);

  sd_bus* FBus;
  TChanged FChanged;
  bool FBlocked = false;
  unique_bus_slot FPropertiesWatch;
  unique_bus_slot FOwnerWatch;
  // The read under way; a newer one takes its place.
  unique_bus_slot FRead;
};

}  // namespace idle
