#pragma once

#include <vector>

namespace idle {

// What the service does in answer to an event.
enum class TAction {
  ShowSaver,       // start vimb --fullscreen
  EndSaver,        // end the saver that shows
  StartIdleCount,  // count a further full timeout from now (a hold-off went
                   // while the session stayed idle, or a program said the
                   // user is there)
  StopIdleCount,   // forget that count
};
using TActions = std::vector<TAction>;

// When the saver shows and ends, apart from any window or bus: the idle
// source's reports, the desktop's lock, what holds the saver off and the
// saver's own end come in; the actions to take go out.
//
// An idle stretch shows the saver once, unless something holds it off then;
// when the last hold-off goes while the session is still idle, the saver
// shows after a further full timeout without input. A hold-off that comes
// while the saver shows leaves it. The user's return and the desktop's lock
// end the saver; a saver that ends by itself, or fails to start, is not
// shown again before the next idle stretch.
class TServiceState {
 public:
  // The idle source: no input for the timeout.
  TActions OnIdle();
  // The idle source: input again after an idle report.
  TActions OnUserBack();
  // The desktop locked or blanked the screen: this idle stretch is over.
  TActions OnLocked();
  // Whether anything holds the saver off now (asked whenever it may change).
  TActions OnHoldOff(bool heldOff);
  // A program says the user is there (SimulateUserActivity): the saver
  // ends, and shows only after a further full timeout without input, even
  // should the idle source report idle before then.
  TActions OnUserActivity();
  // The count StartIdleCount asked for ran out.
  TActions OnIdleCountEnded();
  // The saver's process ended, or could not be started.
  void OnSaverEnded();
  // The idle source was set up again (a new timeout): it reports idle again
  // only after the new timeout without input.
  TActions OnIdleSourceRestarted();

  bool SaverShown() const { return FSaver != TSaver::None; }
  // Whether the saver was asked to end and has not yet.
  bool SaverEnding() const { return FSaver == TSaver::Ending; }

 private:
  enum class TSaver { None, Shown, Ending };

  // The idle stretch is over: no count, and the saver goes.
  TActions EndStretch();
  TActions StopCount();

  bool FIdle = false;
  bool FHeldOff = false;
  bool FCounting = false;
  TSaver FSaver = TSaver::None;
};

}  // namespace idle
