#pragma once

#include "idle/bus_handles.h"
#include "idle/event_loop.h"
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
  // What `changed` throws ends the loop.
  TPowerDevilInhibitions(TEventLoop& loop, sd_bus* session, TChanged changed);
  TPowerDevilInhibitions(const TPowerDevilInhibitions&) = delete;
  TPowerDevilInhibitions& operator=(const TPowerDevilInhibitions&) = delete;

  bool HoldsOff() const override { return FInhibited; }

 private:
  // Asks the agent again; a newer question replaces one under way.
  void AskAgain();
  void Set(bool inhibited);

  TEventLoop& FLoop;
  sd_bus* FBus;
  TChanged FChanged;
  bool FInhibited = false;
  unique_bus_slot FChangesWatch;
  unique_bus_slot FPropertiesWatch;
  unique_bus_slot FOwnerWatch;
  unique_bus_slot FQuestion;
};

}  // namespace idle
