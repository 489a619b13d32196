#pragma once

#include "x11/xlib.h"

#include <optional>
#include <string>

namespace x11 {

// Catches the X errors of the one display: Xlib reports them to a global
// handler from inside its own calls, where no exception may pass, so the
// handler only records the first one and the event loop raises it.
class TErrorTrap {
 public:
  explicit TErrorTrap(Display* display);
  ~TErrorTrap();
  TErrorTrap(const TErrorTrap&) = delete;
  TErrorTrap& operator=(const TErrorTrap&) = delete;

  // The recorded error's text, and clears it.
  std::optional<std::string> Take();
  // Errors about what was drawn into a window that has gone are expected
  // until the program ends: from now on they are not recorded.
  void WindowGone();
  // Whether `window` exists: a round trip, with its error kept out of the record.
  bool WindowExists(Window window);
  // Runs `requests` with their errors kept out of the record (two round
  // trips): for requests that may meet a window the window manager has just
  // unmapped. False when one of them failed.
  template <typename TRequests>
  bool Quietly(TRequests requests) {
    const bool wasIgnoring = BeginQuiet();
    requests();
    return EndQuiet(wasIgnoring);
  }

 private:
  bool BeginQuiet();
  bool EndQuiet(bool wasIgnoring);
};

}  // namespace x11
