/*
 * Joins the screen saver service, PowerDevil and, given a system bus, logind into one answer, and
 * opens that bus for the loop.
 */
#include "idle/inhibitors.h"

#include <cstring>
#include <iostream>
#include <utility>

#include "idle/bus_error.h"

namespace idle {

TInhibitors::TInhibitors(sd_bus* session, sd_bus* system, const TChanged& changed,
                         std::function<void()> userActivity)
    : FScreenSaver(session, changed, std::move(userActivity)), FPowerDevil(session, changed) {
  if (system != nullptr) {
    FLogind.emplace(system, changed);
  }
}

bool TInhibitors::HoldsOff() const {
  return FScreenSaver.HoldsOff() || FPowerDevil.HoldsOff() || (FLogind && FLogind->HoldsOff());
}

unique_bus OpenSystemBus(sd_event* loop) {
  sd_bus* bus = nullptr;
  if (const int r = sd_bus_open_system(&bus); r < 0) {
    std::cerr << "vimb: no system bus (" << std::strerror(-r)
              << "): logind's idle locks (systemd-inhibit --what=idle) are not honoured\n";
    return nullptr;
  }
  unique_bus owned(bus);
  // Attaching lets the loop read and dispatch the bus's messages. `owned` already holds the bus,
  // so an exception here still releases it.
  CheckBus(sd_bus_attach_event(bus, loop, SD_EVENT_PRIORITY_NORMAL),
           "attaching the system bus to the event loop");
  return owned;
}

}  // namespace idle
