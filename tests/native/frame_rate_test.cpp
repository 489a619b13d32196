// What --fps shows: frames per second and the processor load over periods of
// a second, and how the two lines read.
#include "saver/frame_rate.h"

#include <gtest/gtest.h>

#include <vector>

namespace saver {
namespace {

using namespace std::chrono_literals;
using TWall = TFrameRate::TWallTime;

struct TRateCase {
  const char* Name;
  std::chrono::milliseconds Gap;     // between frames
  std::chrono::milliseconds CpuPer;  // processor time per frame
  int Frames;                        // drawn after the first
  int Readings;                      // periods ended by then
  double FramesPerSecond;            // the last reading
  double LoadPercent;
};

void PrintTo(const TRateCase& c, std::ostream* os) {
  *os << c.Name;
}

class FrameRateTest : public ::testing::TestWithParam<TRateCase> {};

TEST_P(FrameRateTest, ReadsFramesAndLoadOncePerPeriod) {
  const TRateCase& c = GetParam();
  TFrameRate rate;
  const TWall start{12345s};
  const TFrameRate::TCpuTime cpuStart = 7s;
  EXPECT_FALSE(rate.FrameDrawn(start, cpuStart));
  int readings = 0;
  for (int i = 1; i <= c.Frames; ++i) {
    readings += rate.FrameDrawn(start + i * c.Gap, cpuStart + i * c.CpuPer);
  }
  EXPECT_EQ(readings, c.Readings);
  EXPECT_NEAR(rate.FramesPerSecond(), c.FramesPerSecond, 1e-9);
  EXPECT_NEAR(rate.LoadPercent(), c.LoadPercent, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Paces, FrameRateTest,
                         ::testing::Values(
                             // The saver's pace: 20 frames in the first second, 5 ms of work each.
                             TRateCase{"TwentyPerSecond", 50ms, 5ms, 20, 1, 20.0, 10.0},
                             TRateCase{"NotYetASecond", 50ms, 5ms, 19, 0, 0.0, 0.0},
                             TRateCase{"ThreeSeconds", 50ms, 1ms, 60, 3, 20.0, 2.0},
                             // A period ends on the first frame at or after a second: here 1.2 s.
                             TRateCase{"SlowFrames", 400ms, 100ms, 3, 1, 3 / 1.2, 25.0},
                             TRateCase{"Stalled", 5000ms, 50ms, 1, 1, 0.2, 1.0},
                             TRateCase{"BusyProcessor", 10ms, 10ms, 100, 1, 100.0, 100.0}),
                         [](const auto& info) { return info.param.Name; });

TEST(FrameRateTest, EachPeriodCountsOnlyItsOwnFrames) {
  TFrameRate rate;
  TWall now{};
  TFrameRate::TCpuTime cpu{};
  rate.FrameDrawn(now, cpu);
  // A fast second, then a slow one: the second reading is the slow one alone.
  for (int i = 0; i < 50; ++i) {
    now += 20ms;
    cpu += 2ms;
    rate.FrameDrawn(now, cpu);
  }
  ASSERT_NEAR(rate.FramesPerSecond(), 50.0, 1e-9);
  for (int i = 0; i < 4; ++i) {
    now += 250ms;
    rate.FrameDrawn(now, cpu);
  }
  EXPECT_NEAR(rate.FramesPerSecond(), 4.0, 1e-9);
  EXPECT_NEAR(rate.LoadPercent(), 0.0, 1e-9);
}

struct TLinesCase {
  const char* Name;
  double FramesPerSecond;
  double LoadPercent;
  const char* Top;
  const char* Bottom;
};

class FrameRateLinesTest : public ::testing::TestWithParam<TLinesCase> {};

TEST_P(FrameRateLinesTest, ReadAsXScreenSaversPrograms) {
  const auto lines = FrameRateLines(GetParam().FramesPerSecond, GetParam().LoadPercent);
  EXPECT_EQ(lines[0], GetParam().Top);
  EXPECT_EQ(lines[1], GetParam().Bottom);
}

void PrintTo(const TLinesCase& c, std::ostream* os) {
  *os << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Readings, FrameRateLinesTest,
    ::testing::Values(TLinesCase{"Zero", 0, 0, "FPS:   0.0", "Load: 0.0%"},
                      TLinesCase{"Saver", 20, 2.04, "FPS:  20.0", "Load: 2.0%"},
                      TLinesCase{"RoundedUp", 19.96, 12.36, "FPS:  20.0", "Load: 12.4%"},
                      TLinesCase{"Wide", 123.44, 100, "FPS: 123.4", "Load: 100.0%"}),
    [](const auto& info) { return info.param.Name; });

TEST(ProcessCpuTimeTest, CountsTheProcessorTimeOfBusyWork) {
  // A fifth of a second of busy work: the processor time it takes is never
  // more than the wall time it lasts, and not far less on a machine that is
  // not swamped.
  const auto wallBefore = std::chrono::steady_clock::now();
  const auto cpuBefore = ProcessCpuTime();
  volatile double sink = 0;
  while (std::chrono::steady_clock::now() - wallBefore < 200ms) {
    for (int i = 0; i < 10000; ++i) {
      sink = sink + i;
    }
  }
  const auto cpu = ProcessCpuTime() - cpuBefore;
  const auto wall = std::chrono::steady_clock::now() - wallBefore;
  EXPECT_LE(cpu, wall + 10ms);
  EXPECT_GE(cpu, wall / 20);
}

}  // namespace
}  // namespace saver
