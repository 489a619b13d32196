#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace x11test {

// The X server's clock: milliseconds of the system's monotonic clock, cut
// to 32 bits, as it stamps its events. Differences of these count right
// across the wrap.
std::uint32_t ServerMs(std::chrono::steady_clock::time_point t);
// A time the X server gave, on this process's clock.
std::chrono::steady_clock::time_point ServerTime(std::uint32_t ms);

// The rain's ticks as the X server drew them, each with the server's time
// of its first draw. The DAMAGE extension reports every draw on a window
// with that time, so the ticks are timed on the program's side however
// late the test reads the reports: a busy machine delays the reading, not
// the times.
//
// A tick draws its drops in order, the first half of the table over the
// columns left to right and then the second half, each drop within its
// own column: the draws' column goes back to the left twice a tick. Only
// draws of one cell below `top` count (the banner strip above it and the
// whole-window clears are no rain).
class TTickLog {
 public:
  TTickLog(Display* display, Window window, int top);
  ~TTickLog();
  TTickLog(const TTickLog&) = delete;
  TTickLog& operator=(const TTickLog&) = delete;

  // Takes in the reports that have come, waiting up to `wait` for one.
  void Read(std::chrono::milliseconds wait);
  // Reads until `count` ticks were seen; false when `timeout` passed first.
  bool WaitForTicks(std::size_t count, std::chrono::milliseconds timeout);

  // The server's time of each tick seen so far, in order.
  const std::vector<std::uint32_t>& Ticks() const { return FTicks; }

 private:
  void Take(const XDamageNotifyEvent& event);

  Display* FDisplay;
  int FTop;
  int FEventBase = 0;
  Damage FDamage = 0;
  int FLastColumn = -1;
  int FTurns = 0;  // times the draws went back to the left
  std::vector<std::uint32_t> FTicks;
};

}  // namespace x11test
