// When vimb --idle shows and ends the saver: the idle source's reports, the
// desktop's lock, hold-offs and the saver's own end, in the orders they can
// come in.
#include "idle/service_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace idle {
namespace {

// Each value stands for one call on TServiceState, which lets a script be written as plain data.
// Held and Free are the two arguments of the same call.
enum class TEvent { Idle, Back, Locked, Held, Free, CountEnded, SaverEnded, Restarted };

struct TStep {
  TEvent Event;
  // The actions this one step must return, in order. Empty means that nothing may be done, which
  // is checked just as strictly.
  TActions Expected;
};

struct TScript {
  const char* Name;
  std::vector<TStep> Steps;
};

// Makes the call that an event stands for and hands back its actions. OnSaverEnded's result is not
// used, so that event yields an empty list and its effect shows only in later steps.
TActions Send(TServiceState& state, TEvent event) {
  switch (event) {
    case TEvent::Idle:
      return state.OnIdle();
    case TEvent::Back:
      return state.OnUserBack();
    case TEvent::Locked:
      return state.OnLocked();
    case TEvent::Held:
      return state.OnHoldOff(true);
    case TEvent::Free:
      return state.OnHoldOff(false);
    case TEvent::CountEnded:
      return state.OnIdleCountEnded();
    case TEvent::SaverEnded:
      state.OnSaverEnded();
      return {};
    case TEvent::Restarted:
      return state.OnIdleSourceRestarted();
  }
  // Every enumerator returns inside the switch, so this serves only values outside the
  // enumeration. With no default label, compilers can warn about an event that was added but not
  // handled.
  return {};
}

// Runs one script per test. The scripts cover two ways to the saver: directly on Idle, or through
// a count. A count is needed when a hold-off ends in the middle of an idle stretch: the source has
// already reported that stretch, so the service measures a new wait itself and shows the saver on
// CountEnded.
class IdleStateTest : public ::testing::TestWithParam<TScript> {};

TEST_P(IdleStateTest, TakesTheActionsOfEachStep) {
  // One state lives through the whole script, so each expectation depends on all the steps before
  // it.
  TServiceState state;
  int step = 0;
  for (const TStep& s : GetParam().Steps) {
    // The step number, from 0, tells repeated events in one script apart.
    EXPECT_EQ(Send(state, s.Event), s.Expected) << "step " << step;
    ++step;
  }
}

using A = TAction;
using E = TEvent;

// A stretch runs from Idle until Back or Restarted and shows at most one saver, even if that saver
// fails. A lock uses the stretch up: Held, Idle, Locked, Free starts no count, whereas Held, Idle,
// Free does. A saver already shown is left alone by a hold-off. If it ends while held, Free starts
// a count, but a Free that no Held preceded does nothing. Back, Locked, Held and Restarted stop a
// running count, and a CountEnded arriving after Back is ignored, as a timer may already have
// fired.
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
                {{E::Idle, {A::ShowSaver}}, {E::Restarted, {}}, {E::Back, {A::EndSaver}}}}),
    [](const auto& info) { return info.param.Name; });

// Checks the two queries over one saver's life.
TEST(IdleStateTest, TellsWhetherTheSaverShowsOrEnds) {
  TServiceState state;
  EXPECT_FALSE(state.SaverShown());
  state.OnIdle();
  EXPECT_TRUE(state.SaverShown());
  EXPECT_FALSE(state.SaverEnding());
  // Returning input only asks the saver to end. SaverEnding holds until OnSaverEnded reports that
  // it is gone, and EndedOnceWhileEnding relies on this phase to avoid a second EndSaver.
  state.OnUserBack();
  EXPECT_TRUE(state.SaverEnding());
  // Clears both answers, so the state no longer counts a saver as shown or ending.
  state.OnSaverEnded();
  EXPECT_FALSE(state.SaverShown());
  EXPECT_FALSE(state.SaverEnding());
}

}  // namespace
}  // namespace idle
