/*
 * Makes a player's D-Bus calls through TLoop::Call on the caller's connection and turns the
 * replies into plain values. Inhibit's reply goes through CookieOf to give the number UnInhibit
 * takes back. The watch works by callback instead, so its counters move only while the connection
 * is being processed.
 */
#include "screensaver_caller.h"

#include <gtest/gtest.h>

#include "idle/bus_calls.h"

namespace bustest {

TReply Inhibit(TLoop& loop, sd_bus* caller, const char* path) {
  return loop.Call(caller, ScreenSaverName, path, ScreenSaverInterface, "Inhibit", "ss", "player",
                   "a film");
}

std::uint32_t CookieOf(const TReply& reply) {
  std::uint32_t cookie = 0;
  EXPECT_TRUE(reply.Ok()) << reply.Error << ": " << reply.ErrorMessage;
  if (reply.Ok()) {
    EXPECT_GE(sd_bus_message_read(reply.Message.get(), "u", &cookie), 0);
  }
  return cookie;
}

TReply UnInhibit(TLoop& loop, sd_bus* caller, const char* path, std::uint32_t cookie) {
  return loop.Call(caller, ScreenSaverName, path, ScreenSaverInterface, "UnInhibit", "u", cookie);
}

int GetActive(TLoop& loop, sd_bus* caller, const char* path) {
  const TReply reply =
      loop.Call(caller, ScreenSaverName, path, ScreenSaverInterface, "GetActive", "");
  // sd-bus writes a "b" value as an int, so a bool here would be overrun.
  int active = -1;
  if (!reply.Ok() || sd_bus_message_read(reply.Message.get(), "b", &active) < 0) {
    return -1;
  }
  return active;
}

TActiveChangedWatch::TActiveChangedWatch(sd_bus* caller, const char* path) {
  sd_bus_slot* slot = nullptr;
  idle::ThrowOnBusError(
      sd_bus_match_signal(
          caller, &slot, ScreenSaverName, path, ScreenSaverInterface, "ActiveChanged",
          [](sd_bus_message* signal, void* self, sd_bus_error*) {
            auto& watch = *static_cast<TActiveChangedWatch*>(self);
            sd_bus_message_read(signal, "b", &watch.FLast);
            ++watch.FSignals;
            return 0;
          },
          this),
      "cannot watch ActiveChanged");
  // Owning the slot ties the match to this object, so the callback cannot run on a dead watch.
  FWatch.reset(slot);
}

}  // namespace bustest
