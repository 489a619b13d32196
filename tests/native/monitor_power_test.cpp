// The saver standing still while the monitors are off, where the server
// reports their power but sends no event: each power state's verdict, the
// look once a second on the screen's own steps, and the rain going on one
// step after the monitors wake.
#include <gtest/gtest.h>

#include <memory>

#include "rain/trace.h"
#include "saver/monitor_power.h"
#include "saver/saver_screen.h"

namespace saver {
namespace {

using namespace std::chrono_literals;

class TBlankSurface final : public ISaverSurface {
 public:
  rain::IDrawSurface& Rain() override { return FRain; }
  void KeepRainBelow(std::int32_t) override {}
  void DrawBanner(std::int32_t) override {}
  rain::TRect DrawFrameRate(const std::array<std::string, 2>&, std::int32_t) override {
    return {};
  }

 private:
  rain::TRecordingSurface FRain{[](const rain::TTraceEvent&) {}};
};

// Monitors whose power the test sets, counting each look.
class TTestMonitors final : public IMonitorPower {
 public:
  TMonitorPower Power() override {
    ++Looks;
    return State;
  }
  TMonitorPower State = TMonitorPower::On;
  int Looks = 0;
};

const TClock::time_point Start{100s};

struct TPowerRig {
  TPowerRig()
      : Screen(std::make_unique<TSaverScreen>(Surface, settings::TGlyphChoice::Integers, 1920, 1080,
                                              false, 7)),
        Pause(*Screen, Monitors, Start) {
    Screen->Start(Start);
  }
  // Runs every deadline up to `until`, as an event loop would; counts the
  // wake-ups (a deadline that stops moving ends it, counted many).
  int RunUntil(TClock::time_point until) {
    int wakeUps = 0;
    while (Pause.Deadline() <= until && wakeUps < 100000) {
      Pause.TimeReached(Pause.Deadline());
      ++wakeUps;
    }
    return wakeUps;
  }
  std::int32_t Steps() const { return Screen->Rain().GetTickCount(); }

  TBlankSurface Surface;
  TTestMonitors Monitors;
  std::unique_ptr<TSaverScreen> Screen;
  TMonitorPowerPause Pause;
};

struct TPowerCase {
  const char* Name;
  TMonitorPower Power;
  bool Shown;
};

class MonitorPowerTest : public testing::TestWithParam<TPowerCase> {};

TEST_P(MonitorPowerTest, OnlyMonitorsThatAreOnKeepTheRainGoing) {
  TPowerRig rig;
  rig.Monitors.State = GetParam().Power;
  rig.RunUntil(Start + 5s);
  EXPECT_EQ(rig.Screen->Paused(), !GetParam().Shown);
  if (GetParam().Shown) {
    EXPECT_EQ(rig.Steps(), 100);
  } else {
    // Looked at with the first step, before the rain moved.
    EXPECT_EQ(rig.Steps(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(States, MonitorPowerTest,
                         testing::Values(TPowerCase{"On", TMonitorPower::On, true},
                                         TPowerCase{"Standby", TMonitorPower::Standby, false},
                                         TPowerCase{"Suspend", TMonitorPower::Suspend, false},
                                         TPowerCase{"Off", TMonitorPower::Off, false}),
                         [](const auto& info) { return info.param.Name; });

TEST(MonitorPowerPauseTest, LooksOnceASecondOnTheRainsOwnStepsWithoutWakingMore) {
  TPowerRig rig;
  TBlankSurface surface;
  TSaverScreen bare(surface, settings::TGlyphChoice::Integers, 1920, 1080, false, 7);
  bare.Start(Start);
  int bareWakeUps = 0;
  while (bare.Deadline() <= Start + 10s) {
    bare.TimeReached(bare.Deadline());
    ++bareWakeUps;
  }

  EXPECT_EQ(rig.RunUntil(Start + 10s), bareWakeUps);
  EXPECT_EQ(rig.Steps(), 200);
  EXPECT_EQ(rig.Monitors.Looks, 10);
}

TEST(MonitorPowerPauseTest, WhileOffSleepsUntilEachLookAndGoesOnOneStepAfterTheWaking) {
  // The first step, 50 ms after the start, looks; then every second after it.
  TPowerRig rig;
  rig.RunUntil(Start + 2s);
  EXPECT_EQ(rig.Monitors.Looks, 2);
  EXPECT_EQ(rig.Steps(), 40);

  rig.Monitors.State = TMonitorPower::Off;
  rig.RunUntil(Start + 2050ms);
  ASSERT_TRUE(rig.Screen->Paused());
  EXPECT_EQ(rig.Steps(), 40);
  // Off for ten seconds: woken only to look, once a second.
  EXPECT_EQ(rig.Pause.Deadline(), Start + 3050ms);
  EXPECT_EQ(rig.RunUntil(Start + 12500ms), 10);
  EXPECT_EQ(rig.Monitors.Looks, 13);
  EXPECT_EQ(rig.Steps(), 40);

  rig.Monitors.State = TMonitorPower::On;
  rig.RunUntil(Start + 13050ms);
  EXPECT_FALSE(rig.Screen->Paused());
  // One step later, from where it stood, without catching up.
  EXPECT_EQ(rig.Pause.Deadline(), Start + 13100ms);
  EXPECT_EQ(rig.Steps(), 40);
  rig.RunUntil(Start + 14050ms);
  EXPECT_EQ(rig.Steps(), 60);
}

}  // namespace
}  // namespace saver
