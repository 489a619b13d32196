// SimulateUserActivity in the service's rules: a program says the user is
// there, so the idle count starts again from that moment.
#include <gtest/gtest.h>

#include "idle/service_state.h"

namespace {

using idle::TAction;
using idle::TActions;

TEST(UserActivityTest, EndsTheSaverThatShowsAndShowsItAfterAFullTimeout) {
  idle::TServiceState state;
  ASSERT_EQ(state.OnIdle(), TActions{TAction::ShowSaver});
  EXPECT_EQ(state.OnUserActivity(), (TActions{TAction::EndSaver, TAction::StartIdleCount}));
  state.OnSaverEnded();
  EXPECT_FALSE(state.SaverShown());
  EXPECT_EQ(state.OnIdleCountEnded(), TActions{TAction::ShowSaver});
}

// The idle source counts from the last input, which may be earlier than
// the program's word: its report waits for the count.
TEST(UserActivityTest, AnIdleReportBeforeTheCountEndsWaitsForIt) {
  idle::TServiceState state;
  EXPECT_EQ(state.OnUserActivity(), TActions{TAction::StartIdleCount});
  EXPECT_EQ(state.OnIdle(), TActions{});
  EXPECT_EQ(state.OnIdleCountEnded(), TActions{TAction::ShowSaver});
}

TEST(UserActivityTest, ACountThatEndsBeforeTheSessionIsIdleShowsNothing) {
  idle::TServiceState state;
  EXPECT_EQ(state.OnUserActivity(), TActions{TAction::StartIdleCount});
  EXPECT_EQ(state.OnIdleCountEnded(), TActions{});
  EXPECT_EQ(state.OnIdle(), TActions{TAction::ShowSaver});
}

TEST(UserActivityTest, InputOrAHoldOffStopsTheCount) {
  idle::TServiceState state;
  state.OnUserActivity();
  EXPECT_EQ(state.OnUserBack(), TActions{TAction::StopIdleCount});
  EXPECT_EQ(state.OnIdle(), TActions{TAction::ShowSaver});

  idle::TServiceState heldOff;
  heldOff.OnIdle();
  heldOff.OnUserActivity();
  heldOff.OnSaverEnded();
  EXPECT_EQ(heldOff.OnHoldOff(true), TActions{TAction::StopIdleCount});
  EXPECT_EQ(heldOff.OnHoldOff(false), TActions{TAction::StartIdleCount});
  EXPECT_EQ(heldOff.OnIdleCountEnded(), TActions{TAction::ShowSaver});
}

}  // namespace
