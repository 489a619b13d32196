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
  StartLockCount,  // count the lock delay from now: the saver shows
  StopLockCount,   // forget that count: the saver went within the grace
  Lock,            // lock the session now (the saver, if it shows, stays
                   // until OnLocked or OnLockFailed)
};
using TActions = std::vector<TAction>;

// When the saver shows and ends, and when the session locks, apart from any
// window or bus: the idle source's reports, the desktop's lock, what holds
// the saver off and the saver's own end come in; the actions to take go out.
//
// An idle stretch shows the saver once, unless something holds it off then;
// when the last hold-off goes while the session is still idle, the saver
// shows after a further full timeout without input. A hold-off that comes
// while the saver shows leaves it. The user's return and the desktop's lock
// end the saver; a saver that ends by itself, or fails to start, is not
// shown again before the next idle stretch.
//
// With locking on, a saver that has shown for the lock delay locks the
// session; a saver gone before then (the grace) locks nothing. While a lock
// is being put up the saver stays, whatever input comes, until the lock is
// up (OnLocked) or has failed (OnLockFailed): no moment of desktop between
// the rain and the lock.
class TServiceState {
 public:
  // Whether the session locks once the saver has shown for the lock delay.
  // Taken from the next showing on.
  void SetLockAfterSaver(bool lock) { FLockAfterSaver = lock; }

  // The idle source: no input for the timeout.
  TActions OnIdle();
  // The idle source: input again after an idle report, none of which
  // reached the saver (a locker or another program holds the input, or no
  // saver shows).
  TActions OnUserBack();
  // The idle source: input again, and it reached the saver, whose own rules
  // (a key, a click, more than 10 pixels) decide whether it ends.
  TActions OnUserBackAtSaver();
  // The desktop locked or blanked the screen, or the lock asked for is up:
  // this idle stretch is over.
  TActions OnLocked();
  // Whether anything holds the saver off now (asked whenever it may change).
  TActions OnHoldOff(bool heldOff);
  // A program says the user is there (SimulateUserActivity): the saver
  // ends, and shows only after a further full timeout without input, even
  // should the idle source report idle before then.
  TActions OnUserActivity();
  // The count StartIdleCount asked for ran out.
  TActions OnIdleCountEnded();
  // The count StartLockCount asked for ran out.
  TActions OnLockCountEnded();
  // The system is about to sleep: with locking on, lock first.
  TActions OnSleepComing();
  // The lock asked for failed or did not come in time: the saver, if it
  // shows, stays.
  void OnLockFailed();
  // The saver's process ended, or could not be started.
  TActions OnSaverEnded();
  // The idle source was set up again (a new timeout): it reports idle again
  // only after the new timeout without input.
  TActions OnIdleSourceRestarted();

  bool SaverShown() const { return FSaver != TSaver::None; }
  // Whether the saver was asked to end and has not yet.
  bool SaverEnding() const { return FSaver == TSaver::Ending; }
  // Whether a lock was asked for and is neither up nor failed.
  bool Locking() const { return FLocking; }

 private:
  enum class TSaver { None, Shown, Ending };

  TActions ShowSaver();
  // The idle stretch is over: no count, and the saver goes (unless a lock
  // is on its way).
  TActions EndStretch();
  TActions StopCount();
  TActions StopLockCount();

  bool FLockAfterSaver = false;
  bool FIdle = false;
  bool FHeldOff = false;
  bool FCounting = false;
  bool FLockCounting = false;
  bool FLocking = false;
  TSaver FSaver = TSaver::None;
};

}  // namespace idle
