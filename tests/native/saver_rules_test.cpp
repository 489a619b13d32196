// The saver window's rules that need no window: the rectangle it covers, how
// far the pointer may move, the monitors that bound a window over them all,
// when the banner shows, how the window covers the monitors and how long a
// grab is tried again.
#include <gtest/gtest.h>

#include <vector>

#include "saver/banner.h"
#include "saver/cover_choice.h"
#include "saver/covering_rect.h"
#include "saver/mouse_start.h"
#include "saver/retry_schedule.h"
#include "saver/spanning_monitors.h"

namespace saver {
namespace {

using rain::TRect;

// Each rectangle is written as left, top, right, bottom. Name becomes the last part of the test's
// name, so it must be unique in its list and hold only letters, digits and underscores.
struct TCoverCase {
  const char* Name;
  std::vector<TRect> Monitors;
  TRect Covered;
};

class CoveringRectTest : public ::testing::TestWithParam<TCoverCase> {};

// The result is the smallest left and top and the largest right and bottom, with the point (0, 0)
// counted in. For SecondAboveAndRight the tops 0 and -600 give -600 and the rights 1920 and 2720
// give 2720, hence {0, -600, 2720, 1080}.
TEST_P(CoveringRectTest, CoversEveryMonitorAndTheOrigin) {
  EXPECT_EQ(CoveringRect(GetParam().Monitors), GetParam().Covered);
}

// The origin matters when every monitor lies on one side of it: in AllNegative the right edge is
// 0, not -1000. An empty list gives an empty rectangle at the origin.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CoveringRectTest,
    ::testing::Values(TCoverCase{"OnePrimary", {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}},
                      TCoverCase{"SecondLeftOfPrimary",
                                 {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}},
                                 {-1280, 0, 1920, 1080}},
                      TCoverCase{"SecondAboveAndRight",
                                 {{0, 0, 1920, 1080}, {1920, -600, 2720, 0}},
                                 {0, -600, 2720, 1080}},
                      // Monitors away from the origin: the rectangle still reaches (0, 0).
                      TCoverCase{"AwayFromTheOrigin", {{100, 200, 900, 800}}, {0, 0, 900, 800}},
                      TCoverCase{
                          "AllNegative", {{-3000, -2000, -1000, -500}}, {-3000, -2000, 0, 0}},
                      TCoverCase{"NoMonitor", {}, {0, 0, 0, 0}}),
    [](const auto& info) { return info.param.Name; });

// Span holds indexes into Monitors, not coordinates, so reordering a case's monitors changes the
// expected numbers.
struct TSpanCase {
  const char* Name;
  std::vector<TRect> Monitors;
  TSpanningMonitors Span;  // top, bottom, left, right
};

class SpanningMonitorsTest : public ::testing::TestWithParam<TSpanCase> {};

// In ThreeInARow the bottoms are 1080, 1200 and 1124, so index 1 bounds the bottom; the lowest
// left, 0, is also index 1, and the highest right, 5120, is index 2. Monitors 0 and 1 share the
// top 0, and the tie goes to the lower index.
TEST_P(SpanningMonitorsTest, NamesTheMonitorAtEachEdge) {
  EXPECT_EQ(SpanningMonitors(GetParam().Monitors), GetParam().Span);
}

// With no monitor all four indexes are 0 although nothing stands at index 0, so a caller can't
// take the result as proof that a monitor exists.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SpanningMonitorsTest,
    ::testing::Values(
        TSpanCase{"One", {{0, 0, 1920, 1080}}, {0, 0, 0, 0}},
        // The taller primary right of a smaller one: it bounds the bottom too.
        TSpanCase{
            "SmallerLeftOfPrimary", {{1280, 0, 3200, 1080}, {0, 0, 1280, 1024}}, {0, 0, 1, 0}},
        TSpanCase{"Stacked", {{0, 1080, 1920, 2160}, {0, 0, 1920, 1080}}, {1, 0, 0, 0}},
        TSpanCase{"ThreeInARow",
                  {{1920, 0, 3840, 1080}, {0, 0, 1920, 1200}, {3840, 100, 5120, 1124}},
                  {0, 1, 1, 2}},
        TSpanCase{"NoMonitor", {}, {0, 0, 0, 0}}),
    [](const auto& info) { return info.param.Name; });

// Closes is the answer expected for this one position, given all the positions before it in the
// same path.
struct TMove {
  std::int32_t X;
  std::int32_t Y;
  bool Closes;
};

struct TMouseCase {
  const char* Name;
  std::vector<TMove> Moves;
};

class MouseStartTest : public ::testing::TestWithParam<TMouseCase> {};

// One TMouseStart takes the whole path, because each answer depends on the position it recorded
// earlier. Each axis is judged alone: (510, 490) is about 14 pixels from (500, 500) in a straight
// line, yet it stays, since neither axis exceeds 10.
TEST_P(MouseStartTest, ClosesOnlyBeyondTenPixelsFromTheFirstPosition) {
  TMouseStart start;
  for (const TMove& move : GetParam().Moves) {
    EXPECT_EQ(start.MovedAway(move.X, move.Y), move.Closes) << move.X << ", " << move.Y;
  }
}

// FirstAtOriginThenNear shows that (5, 5) became the start: (15, 15) is exactly 10 from it, but 15
// from the origin. In ExtremesDoNotOverflow the distance on each axis is 4294967295, which doesn't
// fit a signed 32-bit number, so the difference needs a wider type.
INSTANTIATE_TEST_SUITE_P(
    Paths, MouseStartTest,
    ::testing::Values(
        TMouseCase{"FirstOnlyRecords", {{500, 500, false}}},
        TMouseCase{"TenEitherWayStays",
                   {{500, 500, false}, {510, 490, false}, {490, 510, false}, {500, 500, false}}},
        TMouseCase{"ElevenRightCloses", {{500, 500, false}, {511, 500, true}}},
        TMouseCase{"ElevenUpCloses", {{500, 500, false}, {500, 489, true}}},
        // Small steps add up: the first position never moves.
        TMouseCase{"SmallStepsAddUp",
                   {{500, 500, false}, {505, 500, false}, {510, 500, false}, {511, 500, true}}},
        // (0, 0) reads as "nothing recorded yet": the next event is the first.
        TMouseCase{"OriginRecordsNothing", {{0, 0, false}, {300, 300, false}, {311, 300, true}}},
        TMouseCase{"FirstAtOriginThenNear", {{0, 0, false}, {5, 5, false}, {15, 15, false}}},
        // On the left or top edge: only (0, 0) itself reads as no position.
        TMouseCase{"FirstOnTheLeftEdge", {{0, 500, false}, {0, 511, true}}},
        TMouseCase{"FirstOnTheTopEdge", {{500, 0, false}, {511, 0, true}}},
        TMouseCase{"NegativeCoordinates", {{-700, 40, false}, {-710, 50, false}, {-711, 40, true}}},
        TMouseCase{"ExtremesDoNotOverflow",
                   {{INT32_MIN, INT32_MAX, false}, {INT32_MAX, INT32_MIN, true}}}),
    [](const auto& info) { return info.param.Name; });

// A monitor left of or above the others came or went: the window moved under
// a still pointer, so positions jump. The rule starts again from the next one.
TEST(MouseStart, RestartTakesTheNextPositionAsTheNewStart) {
  TMouseStart start;
  EXPECT_FALSE(start.MovedAway(500, 500));
  // Without this the next position would be 1280 pixels from the old start and would close the
  // saver.
  start.Restart();
  EXPECT_FALSE(start.MovedAway(1780, 500)) << "the jump after the change";
  EXPECT_FALSE(start.MovedAway(1783, 500));
  // The distance is 20 from the new start at 1780; the step to 1783 before it was within the limit
  // and didn't move that start.
  EXPECT_TRUE(start.MovedAway(1800, 500));
}

// The banner's state depends on the elapsed milliseconds alone, so the moments can be asked for
// directly, with no clock and no waiting.
TEST(BannerSchedule, ShownThenTwoBlinksThenGoneAfterFourSeconds) {
  struct TSpan {
    std::uint32_t From;
    std::uint32_t To;  // exclusive
    bool Visible;
  };
  // The spans join without gaps, each beginning at the previous one's exclusive end, so both sides
  // of every change are checked.
  const TSpan spans[] = {{0, 3000, true},     {3000, 3200, false}, {3200, 3500, true},
                         {3500, 3700, false}, {3700, 4000, true},  {4000, 60000, false}};
  for (const TSpan& span : spans) {
    for (std::uint32_t ms = span.From; ms < span.To; ms += 50) {
      EXPECT_EQ(saver::BannerVisibleAt(ms), span.Visible) << ms << " ms";
    }
    // Steps of 50 ms end at To - 50, for example 2950 in the first span. The last millisecond,
    // 2999, is asked separately so that a change coming slightly early is noticed.
    EXPECT_EQ(saver::BannerVisibleAt(span.To - 1), span.Visible) << span.To - 1 << " ms";
  }
}

// ManagerSpans makes a difference only when a manager runs and there is more than one monitor.
struct TCoverWayCase {
  const char* Name;
  bool ManagerRuns;
  std::size_t Monitors;
  bool ManagerSpans;
  TCoverWay Way;
};

class CoverChoiceTest : public ::testing::TestWithParam<TCoverWayCase> {};

TEST_P(CoverChoiceTest, TheManagerOnlyWhereItCanCoverEveryMonitor) {
  const TCoverWayCase& c = GetParam();
  EXPECT_EQ(ChooseCover(c.ManagerRuns, c.Monitors, c.ManagerSpans), c.Way);
}

// NoManagerTwoMonitors expects ByItself even with ManagerSpans set, so a running manager is the
// first condition. ManagerOneMonitor expects Manager without spanning, because one monitor needs
// none.
INSTANTIATE_TEST_SUITE_P(
    Desktops, CoverChoiceTest,
    ::testing::Values(
        TCoverWayCase{"NoManager", false, 1, false, TCoverWay::ByItself},
        TCoverWayCase{"NoManagerTwoMonitors", false, 2, true, TCoverWay::ByItself},
        TCoverWayCase{"ManagerOneMonitor", true, 1, false, TCoverWay::Manager},
        TCoverWayCase{"ManagerThatSpansTwo", true, 2, true, TCoverWay::Manager},
        TCoverWayCase{"ManagerThatCannotSpanTwo", true, 2, false, TCoverWay::ByItself},
        TCoverWayCase{"ManagerThatCannotSpanThree", true, 3, false, TCoverWay::ByItself}),
    [](const auto& info) { return info.param.Name; });

TEST(RetrySchedule, EveryFiftyMillisecondsForTwoSecondsThenGivesUp) {
  using namespace std::chrono_literals;
  // The schedule is told the time by its caller, so any fixed point serves as the start and the
  // two seconds pass at once.
  const TRetrySchedule::TClock::time_point start{};
  TRetrySchedule retry;
  EXPECT_FALSE(retry.Active());
  EXPECT_EQ(retry.At(start + 10s), TRetrySchedule::TStep::Wait) << "nothing failed yet";
  retry.Failed(start);
  EXPECT_TRUE(retry.Active());
  EXPECT_EQ(retry.Next(), start + 50ms);
  EXPECT_EQ(retry.At(start + 49ms), TRetrySchedule::TStep::Wait);
  int tries = 0;
  // Each try is made exactly when it is due, and a TryAgain answer moves Next on by 50 ms.
  auto now = retry.Next();
  TRetrySchedule::TStep step;
  // The limit of 1000 ends the loop should GiveUp never come, so the test fails instead of
  // hanging.
  while ((step = retry.At(now)) == TRetrySchedule::TStep::TryAgain && tries < 1000) {
    ++tries;
    now = retry.Next();
  }
  // The moment at 2000 ms would be the fortieth try, but it answers GiveUp instead.
  EXPECT_EQ(tries, 39) << "at 50, 100 ... 1950 ms";
  EXPECT_EQ(step, TRetrySchedule::TStep::GiveUp);
  EXPECT_EQ(now, start + 2000ms);
  // Giving up also ends the schedule, so a caller that keeps asking gets Wait and acts on the
  // failure a single time.
  EXPECT_FALSE(retry.Active());
  EXPECT_EQ(retry.At(now + 1s), TRetrySchedule::TStep::Wait) << "gives up once";
}

TEST(RetrySchedule, StopsOnSuccess) {
  using namespace std::chrono_literals;
  const TRetrySchedule::TClock::time_point start{};
  TRetrySchedule retry;
  retry.Failed(start);
  EXPECT_EQ(retry.At(start + 50ms), TRetrySchedule::TStep::TryAgain);
  // Five seconds is well past the limit, so without Stop the next question would not be answered
  // with Wait.
  retry.Stop();
  EXPECT_EQ(retry.At(start + 5s), TRetrySchedule::TStep::Wait);
}

}  // namespace
}  // namespace saver
