// What the saver shows and when, whatever front end shows it: the banner's
// steps counted from the start, one rain step every 50 ms without catching
// up after a stall, what an exposure and a resize paint again, and where the
// frame-rate reading stands.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rain/trace.h"
#include "saver/banner.h"
#include "saver/frame_rate.h"
#include "saver/frame_wait.h"
#include "saver/saver_screen.h"

namespace saver {
namespace {

using namespace std::chrono_literals;
using rain::TRect;

// Records what the saver asks of a front end.
class TRecordedSurface final : public ISaverSurface {
 public:
  // The callback keeps this object's address, so a surface must stay where it was built: a copy or
  // a moved one would go on recording into the old object.
  TRecordedSurface()
      : FRain([this](const rain::TTraceEvent& event) {
          // Fills are kept whole because tests compare their rectangle, colour and order. Text is
          // only counted, and other events are dropped.
          if (const auto* fill = std::get_if<rain::TFillEvent>(&event)) {
            Fills.push_back(*fill);
          } else if (std::holds_alternative<rain::TTextEvent>(event)) {
            ++Texts;
          }
        }) {}

  rain::IDrawSurface& Rain() override { return FRain; }
  void KeepRainBelow(std::int32_t top) override { RainTop = top; }
  void DrawBanner(std::int32_t width) override { Banners.push_back(width); }
  // Stands in for a front end that measures its text: it takes the width from ReadingWidth and a
  // line height of 20, and returns the box it covered. The screen learns the reading's size from
  // that return value.
  TRect DrawFrameRate(const std::array<std::string, 2>& lines, std::int32_t height) override {
    Readings.push_back(lines[0]);
    ReadingHeight = height;
    // Splits the fills into those before the reading and those after it, which is how a test tells
    // what the screen cleans up once it knows the new box.
    FillsBeforeReading = Fills.size();
    LastBox = FrameRatePlace(height, ReadingWidth, 20).Box;
    return LastBox;
  }
  // Clears what piles up, so that a test sees just the next step's effects. RainTop, LastBox and
  // the other single values stay, as they describe the latest state.
  void Forget() {
    Fills.clear();
    Banners.clear();
    Readings.clear();
    Texts = 0;
  }

  std::vector<rain::TFillEvent> Fills;
  std::vector<std::int32_t> Banners;
  std::vector<std::string> Readings;
  // -1 means never told, which differs from 0, the value for a hidden banner that leaves the rain
  // the whole height.
  std::int32_t RainTop = -1;
  std::int32_t ReadingHeight = 0;
  // The reading's width, as the front end would measure its text.
  std::int32_t ReadingWidth = 100;
  std::size_t FillsBeforeReading = 0;
  TRect LastBox;
  int Texts = 0;

 private:
  rain::TRecordingSurface FRain;
};

// Not the clock's zero point, so a screen that measured from zero instead of from the moment given
// to Start would be 100 seconds off.
const TClock::time_point Start{100s};

// Surface is declared before Screen, so it is built first and destroyed last, and the screen can
// draw on it for its whole life.
struct TScreenRig {
  explicit TScreenRig(bool showFrameRate = false)
      : Screen(std::make_unique<TSaverScreen>(Surface, settings::TGlyphChoice::Integers, 1920, 1080,
                                              showFrameRate, 7)) {
    Screen->Start(Start);
  }
  // Runs every deadline up to `until`, as an event loop would.
  void RunUntil(TClock::time_point until) {
    // A deadline equal to `until` is still run. The loop ends only because TimeReached moves the
    // deadline on; while paused the deadline is the largest time point, so nothing runs.
    while (Screen->Deadline() <= until) {
      Screen->TimeReached(Screen->Deadline());
    }
  }
  TRecordedSurface Surface;
  std::unique_ptr<TSaverScreen> Screen;
};

TEST(SaverScreenTest, StartsWithTheBannerOverACleanBlackGrid) {
  TScreenRig rig;
  ASSERT_FALSE(rig.Surface.Fills.empty());
  EXPECT_EQ(rig.Surface.Fills.front(), (rain::TFillEvent{{0, 0, 1920, 1080}, rain::clBlack}));
  EXPECT_EQ(rig.Surface.Banners, std::vector<std::int32_t>{1920});
  EXPECT_EQ(rig.Surface.RainTop, BannerHeight);
  // Columns are 12 pixels wide, so 1920 gives 160, and there are two drops for each. No tick has
  // been counted yet: the first comes 50 ms after the start.
  EXPECT_EQ(rig.Screen->Rain().Cols(), 160);
  EXPECT_EQ(rig.Screen->Rain().GetDropCount(), 320);
  EXPECT_EQ(rig.Screen->Rain().GetTickCount(), 0);
}

struct TBannerCase {
  const char* Name;
  std::chrono::milliseconds At;
  bool Visible;
  std::int32_t RainTop;
};

// Makes the test framework print the case's name in place of its raw bytes.
void PrintTo(const TBannerCase& c, std::ostream* os) {
  *os << c.Name;
}

class SaverScreenBannerTest : public ::testing::TestWithParam<TBannerCase> {};

// All deadlines on the way are run, so the state is reached by blinking step by step and not by
// one jump to the moment asked for.
TEST_P(SaverScreenBannerTest, BlinksAsItsStepsSayCountedFromTheStart) {
  TScreenRig rig;
  rig.RunUntil(Start + GetParam().At);
  EXPECT_EQ(rig.Screen->BannerVisible(), GetParam().Visible);
  EXPECT_EQ(rig.Surface.RainTop, GetParam().RainTop);
}

// RainTop follows the banner: 30, its height, while it shows and 0 while it is hidden. Moments
// such as 2999 and 3000 ms stand on both sides of a change.
INSTANTIATE_TEST_SUITE_P(Steps, SaverScreenBannerTest,
                         ::testing::Values(TBannerCase{"Shown", 2999ms, true, 30},
                                           TBannerCase{"FirstHidden", 3000ms, false, 0},
                                           TBannerCase{"ShownAgain", 3200ms, true, 30},
                                           TBannerCase{"HiddenAgain", 3699ms, false, 0},
                                           TBannerCase{"LastShown", 3999ms, true, 30},
                                           TBannerCase{"GoneForGood", 4000ms, false, 0},
                                           TBannerCase{"StillGone", 60s, false, 0}),
                         [](const auto& info) { return info.param.Name; });

TEST(SaverScreenTest, AHiddenStripIsPaintedBlackAndAShownOneDrawnAgain) {
  TScreenRig rig;
  rig.RunUntil(Start + 2999ms);
  // Dropping everything up to 2999 ms leaves only the step at 3000 ms to look at.
  rig.Surface.Forget();
  rig.RunUntil(Start + 3000ms);
  EXPECT_TRUE(rig.Surface.Banners.empty());
  ASSERT_FALSE(rig.Surface.Fills.empty());
  // The strip's fill comes before any other. A rain step is due at the same moment, and its
  // drawing must land on the black strip, not under it.
  EXPECT_EQ(rig.Surface.Fills.front(), (rain::TFillEvent{{0, 0, 1920, BannerHeight}, 0}));
  rig.Surface.Forget();
  rig.RunUntil(Start + 3200ms);
  EXPECT_EQ(rig.Surface.Banners, std::vector<std::int32_t>{1920});
}

TEST(SaverScreenTest, StepsTheRainEveryFiftyMilliseconds) {
  TScreenRig rig;
  rig.RunUntil(Start + 49ms);
  EXPECT_EQ(rig.Screen->Rain().GetTickCount(), 0);
  rig.RunUntil(Start + 50ms);
  EXPECT_EQ(rig.Screen->Rain().GetTickCount(), 1);
  EXPECT_GT(rig.Surface.Texts, 0);
  // 10 s at 50 ms a step is exactly 200, so the steps keep to their grid without drifting.
  rig.RunUntil(Start + 10s);
  EXPECT_EQ(rig.Screen->Rain().GetTickCount(), 200);
}

TEST(SaverScreenTest, GoesOnAtItsPaceAfterAStallWithoutCatchingUp) {
  TScreenRig rig;
  rig.RunUntil(Start + 5s);
  // The call comes 1020 ms after the last step, time enough for 20 steps, but one is made: 100
  // becomes 101. The next is due 50 ms after this late call, at 6.07 s, and not at a moment
  // already past.
  rig.Screen->TimeReached(Start + 6s + 20ms);
  EXPECT_EQ(rig.Screen->Rain().GetTickCount(), 101);
  EXPECT_EQ(rig.Screen->Deadline(), Start + 6s + 70ms);
}

TEST(SaverScreenTest, StandsStillWhilePausedAndGoesOnWhereItStoodWithoutCatchingUp) {
  TScreenRig rig;
  rig.RunUntil(Start + 5s);
  rig.Screen->Pause();
  EXPECT_TRUE(rig.Screen->Paused());
  // The largest time point lets an event loop wait on the deadline as usual and simply never be
  // woken by it.
  EXPECT_EQ(rig.Screen->Deadline(), TClock::time_point::max());
  rig.Surface.Forget();
  // A loop that woke anyway (input, a late event) steps nothing.
  rig.Screen->TimeReached(Start + 9s);
  EXPECT_EQ(rig.Screen->Rain().GetTickCount(), 100);
  EXPECT_EQ(rig.Surface.Texts, 0);
  rig.Screen->Resume(Start + 60s);
  EXPECT_FALSE(rig.Screen->Paused());
  // The pace starts afresh from the moment of resuming, so the 55 seconds spent paused add no
  // steps and the first new one comes a full 50 ms later.
  EXPECT_EQ(rig.Screen->Deadline(), Start + 60s + 50ms);
  rig.RunUntil(Start + 60s + 49ms);
  EXPECT_EQ(rig.Screen->Rain().GetTickCount(), 100);
  rig.RunUntil(Start + 60s + 100ms);
  EXPECT_EQ(rig.Screen->Rain().GetTickCount(), 102);
}

TEST(SaverScreenTest, PausedDuringTheBannerItsStepsFollowTheStartOnResume) {
  TScreenRig rig;
  rig.RunUntil(Start + 1s);
  rig.Screen->Pause();
  rig.Screen->Resume(Start + 3400ms);
  // The steps due by now (hidden at 3.0 s, shown at 3.2 s) come with the next call.
  EXPECT_EQ(rig.Screen->Deadline(), Start + 3000ms);
  // One call takes both overdue banner steps and ends with the banner shown. The rain stays at 20
  // ticks, because its own step is not yet due.
  rig.Screen->TimeReached(Start + 3400ms);
  EXPECT_TRUE(rig.Screen->BannerVisible());
  EXPECT_EQ(rig.Screen->Rain().GetTickCount(), 20);
  // A second Resume changes nothing.
  rig.Screen->Resume(Start + 3410ms);
  // Had the second call restarted the pace, the deadline would be 3460 ms.
  EXPECT_EQ(rig.Screen->Deadline(), Start + 3450ms);
}

TEST(SaverScreenTest, TheDeadlineIsTheNextBannerStepOrTick) {
  TScreenRig rig;
  rig.RunUntil(Start + 2990ms);
  // At 3000 ms a banner step and a rain step fall together, and one call handles both. What
  // remains is the next tick at 3050 ms, ahead of the banner's step at 3200 ms.
  EXPECT_EQ(rig.Screen->Deadline(), Start + 3000ms);
  rig.Screen->TimeReached(Start + 3000ms);
  EXPECT_EQ(rig.Screen->Deadline(), Start + 3050ms);
}

struct TExposeCase {
  const char* Name;
  std::chrono::milliseconds At;
  TRect Area;
  int Banners;
};

void PrintTo(const TExposeCase& c, std::ostream* os) {
  *os << c.Name;
}

class SaverScreenExposeTest : public ::testing::TestWithParam<TExposeCase> {};

// The fills must be exactly the exposed area, so an exposure doesn't clear the whole screen.
TEST_P(SaverScreenExposeTest, PaintsTheAreaBlackAndTheBannerWhereItShows) {
  TScreenRig rig;
  rig.RunUntil(Start + GetParam().At);
  rig.Surface.Forget();
  rig.Screen->Exposed(GetParam().Area);
  EXPECT_EQ(rig.Surface.Fills, (std::vector<rain::TFillEvent>{{GetParam().Area, 0}}));
  EXPECT_EQ(static_cast<int>(rig.Surface.Banners.size()), GetParam().Banners);
}

// The strip covers rows 0 to 29. An area from row 20 touches it and brings the banner back; one
// from row 30 does not. At 5 s the banner is gone, so even row 0 draws none.
INSTANTIATE_TEST_SUITE_P(
    Areas, SaverScreenExposeTest,
    ::testing::Values(TExposeCase{"OverTheShownStrip", 1s, {100, 20, 300, 200}, 1},
                      TExposeCase{"BelowTheShownStrip", 1s, {100, 30, 300, 200}, 0},
                      TExposeCase{"OverTheHiddenStrip", 5s, {100, 0, 300, 200}, 0}),
    [](const auto& info) { return info.param.Name; });

TEST(SaverScreenTest, AResizeRebuildsTheGridAtTheNewSizeAndKeepsTheBanner) {
  TScreenRig rig;
  rig.RunUntil(Start + 1s);
  rig.Surface.Forget();
  rig.Screen->Resized(1280, 720);
  EXPECT_EQ(rig.Surface.Fills.front(), (rain::TFillEvent{{0, 0, 1280, 720}, 0}));
  // 1280 / 12 is 106.67, cut to 106 whole columns; 720 / 16 is 45 rows. The tick count stays at
  // 20, so the rebuilt grid goes on from the same step.
  EXPECT_EQ(rig.Screen->Rain().Cols(), 106);
  EXPECT_EQ(rig.Screen->Rain().Rows(), 45);
  EXPECT_EQ(rig.Screen->Rain().GetTickCount(), 20);
  EXPECT_EQ(rig.Surface.Banners, std::vector<std::int32_t>{1280});
  // After 5 s the banner is over, and a resize must not bring it back.
  rig.RunUntil(Start + 5s);
  rig.Surface.Forget();
  rig.Screen->Resized(1920, 1080);
  EXPECT_TRUE(rig.Surface.Banners.empty());
}

TEST(SaverScreenTest, TheReadingIsDrawnAfterEveryStepOnlyWhenAsked) {
  TScreenRig plain;
  plain.RunUntil(Start + 2s);
  EXPECT_TRUE(plain.Surface.Readings.empty());

  TScreenRig counted(true);
  // Drops whatever the start drew, so the ten readings counted next belong to the ten steps in 500
  // ms.
  counted.Surface.Forget();
  counted.RunUntil(Start + 500ms);
  EXPECT_EQ(counted.Surface.Readings.size(), 10u);
  EXPECT_EQ(counted.Surface.ReadingHeight, 1080);
  counted.Surface.Forget();
  // The reading's box spans rows 1027 to 1072 from column 7, so this area cuts into it and the
  // black paint would otherwise wipe part of it.
  counted.Screen->Exposed({0, 900, 100, 1080});
  EXPECT_EQ(counted.Surface.Readings.size(), 1u);
}

// The load going from 10.0 % to 9.9 % makes the reading one character
// shorter, its box narrower: what the longer one's box covered beyond the
// new box is painted black, so no end of the old reading stays beside it.
TEST(SaverScreenTest, AShorterReadingLeavesNothingOfTheLongerOneBesideIt) {
  TScreenRig rig(true);
  rig.Surface.ReadingWidth = 200;
  rig.RunUntil(Start + 50ms);
  // With a width of 200 the box is {7, 1027, 213, 1073}; at 100 its right edge is 113. Columns 113
  // to 212 are what the screen has to clear.
  const TRect longer = rig.Surface.LastBox;
  rig.Surface.ReadingWidth = 100;
  rig.Surface.Forget();
  rig.RunUntil(Start + 100ms);
  const TRect shorter = rig.Surface.LastBox;
  ASSERT_LT(shorter.Right, longer.Right);
  // The new box counts as covered from the outset, as the front end paints it. Of the fills only
  // those after the reading count, since the screen can't know the leftover before the box is
  // returned.
  std::vector<TRect> black{shorter};
  for (std::size_t i = rig.Surface.FillsBeforeReading; i < rig.Surface.Fills.size(); ++i) {
    if (rig.Surface.Fills[i].Color == rain::clBlack) {
      black.push_back(rig.Surface.Fills[i].Rect);
    }
  }
  for (std::int32_t y = longer.Top; y < longer.Bottom; ++y) {
    for (std::int32_t x = longer.Left; x < longer.Right; ++x) {
      const bool covered = std::any_of(black.begin(), black.end(), [&](const TRect& r) {
        return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
      });
      ASSERT_TRUE(covered) << "(" << x << ", " << y << ") keeps the longer reading";
    }
  }
  // A wider reading next covers the narrower one's box by itself.
  rig.Surface.ReadingWidth = 300;
  rig.Surface.Forget();
  rig.RunUntil(Start + 150ms);
  // Equal counts mean that no fill followed the reading.
  EXPECT_EQ(rig.Surface.Fills.size(), rig.Surface.FillsBeforeReading);
}

// Two lines of 19 make 38, so the first begins at 1032. The box goes 3 pixels beyond the text on
// every side: 10 - 3, 1032 - 3, 10 + 100 + 3 and 1032 + 38 + 3.
TEST(FrameRatePlaceTest, StandsTenPixelsFromTheLeftAndBottomOnABoxThreeWider) {
  const TFrameRatePlace place = FrameRatePlace(1080, 100, 19);
  EXPECT_EQ(place.Left, 10);
  EXPECT_EQ(place.FirstTop, 1080 - 10 - 38);
  EXPECT_EQ(place.Box, (TRect{7, 1029, 113, 1073}));
}

// An empty entry in Waiting is an output that isn't waiting for a frame. An empty NothingShown
// means that no such moment can be given.
struct TFrameWaitCase {
  const char* Name;
  std::vector<std::optional<std::chrono::milliseconds>> Waiting;  // after Start
  std::chrono::milliseconds Resumed;
  std::optional<std::chrono::milliseconds> NothingShown;
};

void PrintTo(const TFrameWaitCase& c, std::ostream* os) {
  *os << c.Name;
}

class FrameWaitTest : public ::testing::TestWithParam<TFrameWaitCase> {};

// The moment is the latest of all the waits and the resume, plus 500 ms. With waits from 1000 and
// 1200 ms that is 1700 ms; a resume at 5000 ms moves it to 5500 ms. One output that isn't waiting,
// or no output at all, gives none.
TEST_P(FrameWaitTest, NothingShowsOnceEveryOutputHasWaitedTheLimit) {
  std::vector<std::optional<TClock::time_point>> waiting;
  for (const auto& since : GetParam().Waiting) {
    waiting.push_back(since ? std::optional(Start + *since) : std::nullopt);
  }
  const auto from = NothingShownFrom(waiting, Start + GetParam().Resumed);
  // Stops the test on a mismatch, so the expected value is read below only when there is one.
  ASSERT_EQ(from.has_value(), GetParam().NothingShown.has_value());
  if (from) {
    EXPECT_EQ(*from, Start + *GetParam().NothingShown);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FrameWaitTest,
    ::testing::Values(TFrameWaitCase{"NoOutput", {}, 0ms, std::nullopt},
                      TFrameWaitCase{"OneTakesFrames", {1s, std::nullopt}, 0ms, std::nullopt},
                      TFrameWaitCase{"AllWaitFromTheLastFrameSent", {1s, 1200ms}, 0ms, 1700ms},
                      TFrameWaitCase{"ResumedLaterThanTheFrames", {1s, 1200ms}, 5s, 5500ms}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace saver
