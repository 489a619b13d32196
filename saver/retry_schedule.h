#pragma once

#include <chrono>

namespace saver {

// Tries something again and again for a short while, as a saver does for
// the keyboard and pointer grabs while another program holds them (a menu
// that is open, a key held down in a window manager): every 50 ms for two
// seconds after the first failed try, then it gives up.
class TRetrySchedule {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds Interval{50};
  static constexpr std::chrono::milliseconds Span{2000};

  enum class TStep { Wait, TryAgain, GiveUp };

  // The first try has failed at `now`.
  void Failed(TClock::time_point now);
  // A try succeeded, or it no longer matters: no more tries.
  void Stop() { FActive = false; }
  bool Active() const { return FActive; }
  // When the next try is due; only while Active().
  TClock::time_point Next() const { return FNext; }
  // What to do at `now`. TryAgain sets the next try; GiveUp stops.
  TStep At(TClock::time_point now);

 private:
  bool FActive = false;
  TClock::time_point FGiveUpAt;
  TClock::time_point FNext;
};

}  // namespace saver
