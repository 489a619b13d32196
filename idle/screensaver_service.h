#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "idle/bus_handles.h"
#include "idle/event_loop.h"
#include "idle/hold_off.h"

namespace idle {

// org.freedesktop.ScreenSaver on the session bus, served where no desktop
// serves it (sway and the other wlroots desktops): players and browsers ask
// it not to show the saver while a film plays.
//
// It takes the name only while nobody else owns it (no queueing), so a
// desktop's own service (GNOME, KDE, Xfce) is left alone; should that owner
// leave the bus, it takes the name then. It serves the interface on both
// paths programs use, /ScreenSaver and /org/freedesktop/ScreenSaver.
//
// A cookie belongs to the connection that asked for it and goes when that
// connection leaves the bus, so a player that crashed holds nothing off.
// While any cookie is held, it holds the saver off.
class TScreenSaverService final : public IHoldOff {
 public:
  // `userActivity` is SimulateUserActivity: a program's word that the user
  // is there, as input would be. What the callbacks throw ends the loop.
  TScreenSaverService(TEventLoop& loop, sd_bus* session, TChanged changed,
                      std::function<void()> userActivity);
  TScreenSaverService(const TScreenSaverService&) = delete;
  TScreenSaverService& operator=(const TScreenSaverService&) = delete;

  bool HoldsOff() const override { return !FCookies.empty(); }
  // Whether it owns the name now (another owner may have it).
  bool OwnsName() const { return FOwnsName; }
  // The saver shows (true) or has ended: GetActive's answer, and
  // ActiveChanged for those who listen, while it owns the name.
  void SetActive(bool active);

 private:
  static const sd_bus_vtable* Vtable();
  static int OnInhibit(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnUnInhibit(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnGetActive(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnSimulateUserActivity(sd_bus_message* call, void* self, sd_bus_error* error);

  void RequestName();
  void NameRequested(sd_bus_message* reply);
  void OwnerChanged(const std::string& owner);
  void PeerLeft(sd_bus_message* nameOwnerChanged);
  std::uint32_t NewCookie();
  void Changed() { FLoop.Guard(FChanged); }

  TEventLoop& FLoop;
  sd_bus* FBus;
  TChanged FChanged;
  std::function<void()> FUserActivity;
  // Each held cookie and the unique name of the connection that holds it.
  std::map<std::uint32_t, std::string> FCookies;
  std::uint32_t FLastCookie = 0;
  bool FOwnsName = false;
  bool FActive = false;
  unique_bus_slot FPeersLeaving;
  unique_bus_slot FNameOwner;
  unique_bus_slot FObject;
  unique_bus_slot FAlternateObject;
  unique_bus_slot FNameRequest;
};

}  // namespace idle
