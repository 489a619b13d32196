// When vimb --idle shows and ends the saver: the idle source's reports, the
// desktop's lock, hold-offs and the saver's own end, in the orders they can
// come in.
#include "idle/service_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace idle {
namespace {

// Plays scripts of events into a TServiceState and compares the actions it returns at each step
// with the expected ones. Send turns a TEvent into the matching call, Play walks a script, and two
// fixtures run the tables, one with locking off and one with it on. The state object starts no
// process or timer here: it answers with actions, and the scripts report back what came of them,
// such as SaverEnded or CountEnded. Each script begins with a new state, but its steps build on
// one another, so their order is part of the case.
enum class TEvent {
  Idle,
  Back,
  BackAtSaver,
  Locked,
  Held,
  Free,
  CountEnded,
  LockCountEnded,
  Sleep,
  LockFailed,
  SaverEnded,
  Restarted,
};

// One event and all the actions it must bring. An empty Expected is a check in itself: the event
// must cause nothing.
struct TStep {
  TEvent Event;
  TActions Expected;
};

// A sequence of events played from a fresh state. Name ends up in the test's name, so it must be
// unique within its table.
struct TScript {
  const char* Name;
  std::vector<TStep> Steps;
};

// Maps each event to one call on the state. A new TEvent needs a case here, or it would fall
// through to the empty result and look like an event without effect.
TActions Send(TServiceState& state, TEvent event) {
  switch (event) {
    case TEvent::Idle:
      return state.OnIdle();
    case TEvent::Back:
      return state.OnUserBack();
    case TEvent::BackAtSaver:
      return state.OnUserBackAtSaver();
    case TEvent::Locked:
      return state.OnLocked();
    case TEvent::LockCountEnded:
      return state.OnLockCountEnded();
    case TEvent::Sleep:
      return state.OnSleepComing();
    case TEvent::LockFailed:
      // This call's result is not used, so the step reports no actions; its effect shows only in
      // how later events are answered.
      state.OnLockFailed();
      return {};
    // Held and Free are the two values of one call: something starts or stops holding the saver
    // off.
    case TEvent::Held:
      return state.OnHoldOff(true);
    case TEvent::Free:
      return state.OnHoldOff(false);
    case TEvent::CountEnded:
      return state.OnIdleCountEnded();
    case TEvent::SaverEnded:
      return state.OnSaverEnded();
    case TEvent::Restarted:
      return state.OnIdleSourceRestarted();
  }
  // Every enumerator returns above; this line keeps the function from running off its end for a
  // value outside the enum.
  return {};
}

void Play(TServiceState& state, const TScript& script) {
  int step = 0;
  for (const TStep& s : script.Steps) {
    // A mismatch does not stop the script, so later steps may fail as a result of it; look at the
    // lowest step number first. Steps count from 0.
    EXPECT_EQ(Send(state, s.Event), s.Expected) << "step " << step;
    ++step;
  }
}

class IdleStateTest : public ::testing::TestWithParam<TScript> {};

// Locking is left at its default, off, so no script in this table expects a lock action.
TEST_P(IdleStateTest, TakesTheActionsOfEachStep) {
  TServiceState state;
  Play(state, GetParam());
}

using A = TAction;
using E = TEvent;

// The idea behind the rows is the stretch of idleness: it brings one saver at most, and input, a
// lock or a restarted idle source closes it. Idle during a hold-off shows nothing but is
// remembered, so Free starts a new count instead of showing the saver at once: Held, Idle, Free
// gives StartIdleCount, and CountEnded then gives ShowSaver. A CountEnded that arrives after the
// count was stopped is ignored. Once EndSaver was returned, further input or a lock doesn't ask
// for it again.
INSTANTIATE_TEST_SUITE_P(
    Scripts, IdleStateTest,
    ::testing::Values(
        TScript{"ShownOnIdleEndedOnInput",
                {{E::Idle, {A::ShowSaver}}, {E::Back, {A::EndSaver}}, {E::SaverEnded, {}}}},
        TScript{"ShownAgainAfterTheNextStretch",
                {{E::Idle, {A::ShowSaver}},
                 {E::SaverEnded, {}},
                 {E::Back, {}},
                 {E::Idle, {A::ShowSaver}}}},
        TScript{"InputWithoutIdleDoesNothing", {{E::Back, {}}, {E::Back, {}}}},
        TScript{"OneSaverPerStretch", {{E::Idle, {A::ShowSaver}}, {E::Idle, {}}}},
        TScript{"EndedOnceWhileEnding",
                {{E::Idle, {A::ShowSaver}},
                 {E::Back, {A::EndSaver}},
                 {E::Locked, {}},
                 {E::Back, {}},
                 {E::SaverEnded, {}}}},
        // A saver that fails (or ends by itself) is not started again in the same stretch.
        TScript{"FailedStartWaitsForTheNextStretch",
                {{E::Idle, {A::ShowSaver}},
                 {E::SaverEnded, {}},
                 {E::CountEnded, {}},
                 {E::Back, {}},
                 {E::Idle, {A::ShowSaver}}}},
        TScript{"LockEndsTheSaver",
                {{E::Idle, {A::ShowSaver}}, {E::Locked, {A::EndSaver}}, {E::SaverEnded, {}}}},
        TScript{"LockUsesUpTheStretch",
                {{E::Held, {}}, {E::Idle, {}}, {E::Locked, {}}, {E::Free, {}}}},
        TScript{"LockWithoutSaverDoesNothing", {{E::Locked, {}}}},
        TScript{"HeldOffStretchShowsNothing",
                {{E::Held, {}}, {E::Idle, {}}, {E::Back, {}}, {E::Free, {}}}},
        TScript{"FreedWhileIdleCountsAgain",
                {{E::Held, {}},
                 {E::Idle, {}},
                 {E::Free, {A::StartIdleCount}},
                 {E::CountEnded, {A::ShowSaver}}}},
        TScript{"InputStopsTheCount",
                {{E::Held, {}},
                 {E::Idle, {}},
                 {E::Free, {A::StartIdleCount}},
                 {E::Back, {A::StopIdleCount}},
                 {E::Idle, {A::ShowSaver}}}},
        TScript{"HeldAgainStopsTheCount",
                {{E::Held, {}},
                 {E::Idle, {}},
                 {E::Free, {A::StartIdleCount}},
                 {E::Held, {A::StopIdleCount}},
                 {E::Free, {A::StartIdleCount}},
                 {E::CountEnded, {A::ShowSaver}}}},
        TScript{"FreeWhenNotHeldChangesNothing",
                {{E::Idle, {A::ShowSaver}}, {E::SaverEnded, {}}, {E::Free, {}}}},
        TScript{
            "HoldOffLeavesAShownSaver",
            {{E::Idle, {A::ShowSaver}}, {E::Held, {}}, {E::Free, {}}, {E::Back, {A::EndSaver}}}},
        TScript{"HeldWhileShownThenEndedNoCount",
                {{E::Idle, {A::ShowSaver}},
                 {E::Held, {}},
                 {E::SaverEnded, {}},
                 {E::Free, {A::StartIdleCount}},
                 {E::Back, {A::StopIdleCount}}}},
        TScript{"HeldAtTheCountsEnd",
                {{E::Held, {}},
                 {E::Idle, {}},
                 {E::Free, {A::StartIdleCount}},
                 {E::Back, {A::StopIdleCount}},
                 {E::CountEnded, {}}}},
        TScript{"LockStopsTheCount",
                {{E::Held, {}},
                 {E::Idle, {}},
                 {E::Free, {A::StartIdleCount}},
                 {E::Locked, {A::StopIdleCount}}}},
        TScript{"NewTimeoutForgetsTheStretch",
                {{E::Held, {}},
                 {E::Idle, {}},
                 {E::Free, {A::StartIdleCount}},
                 {E::Restarted, {A::StopIdleCount}},
                 {E::Idle, {A::ShowSaver}}}},
        TScript{"NewTimeoutLeavesTheSaver",
                {{E::Idle, {A::ShowSaver}}, {E::Restarted, {}}, {E::Back, {A::EndSaver}}}},
        // Input the saver saw is the saver's to judge; the next stretch starts afresh.
        TScript{"InputAtTheSaverLeavesIt",
                {{E::Idle, {A::ShowSaver}},
                 {E::BackAtSaver, {}},
                 {E::Idle, {}},
                 {E::Back, {A::EndSaver}},
                 {E::SaverEnded, {}}}},
        TScript{"InputAtTheSaverStopsTheCount",
                {{E::Idle, {A::ShowSaver}},
                 {E::Held, {}},
                 {E::SaverEnded, {}},
                 {E::Free, {A::StartIdleCount}},
                 {E::BackAtSaver, {A::StopIdleCount}},
                 {E::CountEnded, {}}}},
        TScript{"NoLockWhenLockingIsOff",
                {{E::Idle, {A::ShowSaver}}, {E::LockCountEnded, {}}, {E::Sleep, {}}}}),
    [](const auto& info) { return info.param.Name; });

// With locking on: the saver, then the lock, with the grace before it.
class IdleLockStateTest : public ::testing::TestWithParam<TScript> {};

// Runs the scripts with locking switched on. That has to come before the first event, because the
// answer to Idle already differs: it holds StartLockCount next to ShowSaver.
TEST_P(IdleLockStateTest, TakesTheActionsOfEachStep) {
  TServiceState state;
  state.SetLockAfterSaver(true);
  Play(state, GetParam());
}

// The lock count runs beside the saver. Input or the saver's own end within the grace stops it,
// and a late LockCountEnded then does nothing, while input seen at the saver lets it run on. Once
// Lock was returned, input no longer ends the saver; only Locked does, or input after LockFailed.
// Sleep skips the rest of the grace, but while a lock is already pending it asks for no second
// one: Sleep, Sleep, Locked, Sleep gives Lock, nothing, nothing, Lock.
INSTANTIATE_TEST_SUITE_P(
    Scripts, IdleLockStateTest,
    ::testing::Values(
        TScript{"LockedOnceTheDelayHasPassed",
                {{E::Idle, {A::ShowSaver, A::StartLockCount}},
                 {E::LockCountEnded, {A::Lock}},
                 {E::Locked, {A::EndSaver}},
                 {E::SaverEnded, {}}}},
        TScript{"BackWithinTheGraceNoLock",
                {{E::Idle, {A::ShowSaver, A::StartLockCount}},
                 {E::Back, {A::EndSaver, A::StopLockCount}},
                 {E::SaverEnded, {}},
                 {E::LockCountEnded, {}}}},
        TScript{"SaverEndedByItselfWithinTheGraceNoLock",
                {{E::Idle, {A::ShowSaver, A::StartLockCount}},
                 {E::SaverEnded, {A::StopLockCount}},
                 {E::LockCountEnded, {}}}},
        TScript{"ANudgeAtTheSaverKeepsTheLockComing",
                {{E::Idle, {A::ShowSaver, A::StartLockCount}},
                 {E::BackAtSaver, {}},
                 {E::LockCountEnded, {A::Lock}}}},
        // Until the lock is up the saver covers the desktop, whatever input comes.
        TScript{"TheSaverStaysUntilTheLockIsUp",
                {{E::Idle, {A::ShowSaver, A::StartLockCount}},
                 {E::LockCountEnded, {A::Lock}},
                 {E::Back, {}},
                 {E::Locked, {A::EndSaver}}}},
        TScript{"AFailedLockLeavesTheSaver",
                {{E::Idle, {A::ShowSaver, A::StartLockCount}},
                 {E::LockCountEnded, {A::Lock}},
                 {E::LockFailed, {}},
                 {E::Back, {A::EndSaver}}}},
        TScript{"TheDesktopsOwnLockEndsTheSaverAndTheCount",
                {{E::Idle, {A::ShowSaver, A::StartLockCount}},
                 {E::Locked, {A::EndSaver, A::StopLockCount}},
                 {E::SaverEnded, {}}}},
        TScript{"LockedBeforeSleepWithoutASaver",
                {{E::Sleep, {A::Lock}}, {E::Sleep, {}}, {E::Locked, {}}, {E::Sleep, {A::Lock}}}},
        TScript{"LockedBeforeSleepUnderTheSaver",
                {{E::Idle, {A::ShowSaver, A::StartLockCount}},
                 {E::Sleep, {A::StopLockCount, A::Lock}},
                 {E::LockCountEnded, {}},
                 {E::Back, {}},
                 {E::Locked, {A::EndSaver}}}},
        TScript{"ShownAgainAfterTheLockWentAndIdleCame",
                {{E::Idle, {A::ShowSaver, A::StartLockCount}},
                 {E::LockCountEnded, {A::Lock}},
                 {E::Locked, {A::EndSaver}},
                 {E::SaverEnded, {}},
                 {E::Back, {}},
                 {E::Idle, {A::ShowSaver, A::StartLockCount}}}}),
    [](const auto& info) { return info.param.Name; });

// Follows the two queries through one saver's life, which the scripts leave out because they
// compare only actions. As a plain TEST it does not clash with the table above, whose tests are
// registered under the Scripts prefix.
TEST(IdleStateTest, TellsWhetherTheSaverShowsOrEnds) {
  TServiceState state;
  EXPECT_FALSE(state.SaverShown());
  state.OnIdle();
  EXPECT_TRUE(state.SaverShown());
  EXPECT_FALSE(state.SaverEnding());
  // Input only asks the saver to end, so the state counts as ending until OnSaverEnded reports
  // that it has gone.
  state.OnUserBack();
  EXPECT_TRUE(state.SaverEnding());
  state.OnSaverEnded();
  // Both queries must fall back to false, or the next stretch would start out as if a saver were
  // still there.
  EXPECT_FALSE(state.SaverShown());
  EXPECT_FALSE(state.SaverEnding());
}

}  // namespace
}  // namespace idle
