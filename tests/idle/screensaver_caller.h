#pragma once

// What a player does with org.freedesktop.ScreenSaver, on its own
// connection (see bus_rig.h).
#include <cstdint>

#include "bus_rig.h"

namespace bustest {

inline constexpr const char* ScreenSaverName = "org.freedesktop.ScreenSaver";
inline constexpr const char* ScreenSaverInterface = "org.freedesktop.ScreenSaver";

// Inhibit on `path`; the reply (a cookie, or an error).
TReply Inhibit(TLoop& loop, sd_bus* caller, const char* path);
// The cookie in Inhibit's reply (a failure of the test, and 0, for an error).
std::uint32_t CookieOf(const TReply& reply);
TReply UnInhibit(TLoop& loop, sd_bus* caller, const char* path, std::uint32_t cookie);
// GetActive's answer: 1, 0, or -1 for an error.
int GetActive(TLoop& loop, sd_bus* caller, const char* path);

// The ActiveChanged signals the caller hears from the name's owner on
// `path`, while the object lives.
class TActiveChangedWatch {
 public:
  TActiveChangedWatch(sd_bus* caller, const char* path);
  TActiveChangedWatch(const TActiveChangedWatch&) = delete;
  TActiveChangedWatch& operator=(const TActiveChangedWatch&) = delete;
  int Signals() const { return FSignals; }
  // The last signal's value (-1 before any).
  int Last() const { return FLast; }

 private:
  int FSignals = 0;
  int FLast = -1;
  idle::unique_bus_slot FWatch;
};

}  // namespace bustest
