#pragma once

#include "idle/bus_handles.h"
#include "idle/hold_off.h"

namespace idle {

// KDE Plasma's inhibitions. There kscreenlocker owns
// org.freedesktop.ScreenSaver and hands each Inhibit to PowerDevil, whose
// policy agent also takes logind's idle locks; the Wayland idle
// notification never hears of them. This asks the agent whether anything
// keeps the screen's settings from changing (HasInhibition with
// ChangeScreenSettings), and asks again whenever the agent says its
// inhibitions changed, or comes or goes. Where no agent runs, it holds
// nothing off.
class TPowerDevilInhibitions final : public IHoldOff {
 public:
  // `changed` may not throw.
  TPowerDevilInhibitions(sd_bus* session, TChanged changed);
  TPowerDevilInhibitions(const TPowerDevilInhibitions&) = delete;
  TPowerDevilInhibitions& operator=(const TPowerDevilInhibitions&) = delete;

  bool HoldsOff() const override { return FInhibited; }

 private:
  static int OnInhibitionsChanged(sd_bus_message* signal, void* self, sd_bus_error* error);
  static int OnOwnerChanged(sd_bus_message* signal, void* self, sd_bus_error* error);
  static int OnAnswer(sd_bus_message* reply, void* self, sd_bus_error* error);

  // Asks the agent again (its answer comes to OnAnswer); a negative errno
  // when the call cannot be sent.
  int AskAgain();
  void Set(bool inhibited);

  sd_bus* FBus;
  TChanged FChanged;
  bool FInhibited = false;
  unique_bus_slot FChangesWatch;
  unique_bus_slot FPropertiesWatch;
  unique_bus_slot FOwnerWatch;
  // The question under way; a newer one takes its place.
  unique_bus_slot FQuestion;
};

}  // namespace idle
