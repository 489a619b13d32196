/*
 * Answers from the caller's clock alone whether to wait, try again or give up; it makes no tries
 * itself.
 */
#include "saver/retry_schedule.h"

namespace saver {

void TRetrySchedule::Failed(TClock::time_point now) {
  FActive = true;
  FGiveUpAt = now + Span;
  FNext = now + Interval;
}

TRetrySchedule::TStep TRetrySchedule::At(TClock::time_point now) {
  if (!FActive || now < FNext) {
    return TStep::Wait;
  }
  // Reached only once a try is due, so giving up takes the place of that try.
  if (now >= FGiveUpAt) {
    FActive = false;
    return TStep::GiveUp;
  }
  // Counted from this call, so a late call does not bring a burst of tries.
  FNext = now + Interval;
  return TStep::TryAgain;
}

}  // namespace saver
