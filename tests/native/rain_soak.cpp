// Long runs of the rain with the saver's generator on a surface that draws
// nothing: a million ticks on one full-HD monitor, a hundred thousand on the
// widest area (the drop table full), and a run across the wrap of the tick
// counter. Every drop stays in its bounds and resident memory stays flat. Built
// with the sanitizers (native-asan), it shows the engine free of memory and
// undefined-behaviour faults over a long screen-saver session.
//
// Not part of the default test run: ctest -L soak (see TESTING.md).
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "rain/rain_engine.h"

namespace rain {
namespace {

// Draws nothing, but keeps a sum of what it was asked to draw so that no call
// can be left out.
class TNullSurface final : public IDrawSurface {
 public:
  void SetBrushColor(TColor) override {}
  void SetFontHeight(std::int32_t) override {}
  void SetFontColor(TColor color) override { Sum += color; }
  void SetTextFlags(std::uint32_t) override {}
  void FillRect(const TRect& rect) override { Sum += static_cast<std::uint32_t>(rect.Top); }
  void TextOut(std::int32_t x, std::int32_t y, char glyph) override {
    Sum += static_cast<std::uint32_t>(x + y + glyph);
    ++Texts;
  }

  std::uint64_t Sum = 0;
  std::uint64_t Texts = 0;
};

// Resident memory of this process in KiB (VmRSS), or -1 when unknown.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

constexpr long AllowedGrowthKiB = 1024;
constexpr std::int64_t WarmUpTicks = 1000;

struct TSoak {
  TRandomGenerator Random{TRandomGenerator::ClockSeed()};
  TNullSurface Surface;
  TRainEngine Engine{Random};

  TSoak(std::int32_t width, std::int32_t height) {
    Engine.SetGlyphSet("01234567890");
    Engine.SetDrawCanvas(&Surface);
    Engine.SetArea(width, height);
    Engine.ResetGrid(width, height);
  }

  void ExpectDropsInBounds() const {
    for (std::int32_t i = 0; i < Engine.GetDropCount(); ++i) {
      const TDrop& drop = Engine.Drop(i);
      ASSERT_EQ(drop.Col, i % Engine.Cols()) << "drop " << i;
      ASSERT_GE(drop.Row, 0) << "drop " << i;
      ASSERT_LE(drop.Row, Engine.Rows() + 1) << "drop " << i;
      ASSERT_GE(drop.Period, 1) << "drop " << i;
      ASSERT_LE(drop.Period, 3) << "drop " << i;
      ASSERT_GE(drop.Brightness, 0) << "drop " << i;
      ASSERT_LE(drop.Brightness, 99) << "drop " << i;
    }
  }

  // Runs `ticks` ticks after a warm-up, checking the drops every so often,
  // and the resident memory before and after.
  void Run(std::int64_t ticks) {
    for (std::int64_t i = 0; i < WarmUpTicks; ++i) {
      Engine.StepRain();
    }
    const long before = ResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < ticks; ++i) {
      Engine.StepRain();
      if (i % 10000 == 0) {
        ExpectDropsInBounds();
        if (::testing::Test::HasFatalFailure()) {
          return;
        }
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = ResidentKiB();
    ExpectDropsInBounds();

    std::printf("%lld ticks of %d drops in %.1f s; VmRSS %ld KiB before, %ld KiB after\n",
                static_cast<long long>(ticks), Engine.GetDropCount(), seconds, before, after);
    ASSERT_GT(before, 0) << "no VmRSS in /proc/self/status";
    EXPECT_LE(after - before, AllowedGrowthKiB) << "resident memory grew";
    // Integers: a pick of 1 to 10 of 11 draws a digit; about 10 in 11 draws
    // do, two texts each (fewer at row 0).
    const double drawn = static_cast<double>(Surface.Texts) /
                         (2.0 * static_cast<double>(ticks + WarmUpTicks) * Engine.GetDropCount());
    EXPECT_GT(drawn, 0.85);
    EXPECT_LT(drawn, 0.92);
  }
};

TEST(RainSoak, MillionTicksOnFullHd) {
  TSoak soak(1920, 1080);
  ASSERT_EQ(soak.Engine.GetDropCount(), 320);
  soak.Run(1'000'000);
  EXPECT_EQ(soak.Engine.GetTickCount(), 1'000'000 + WarmUpTicks);
}

TEST(RainSoak, HundredThousandTicksOnTheWidestArea) {
  TSoak soak(60012, 1080);
  ASSERT_EQ(soak.Engine.GetDropCount(), TRainEngine::MaxDrops);
  soak.Run(100'000);
  EXPECT_EQ(soak.Engine.GetTickCount(), 100'000 + WarmUpTicks);
}

TEST(RainSoak, AcrossTheTickCounterWrap) {
  TSoak soak(1920, 1080);
  constexpr std::int64_t Ticks = 200'000;
  const std::int32_t start = INT_MAX - static_cast<std::int32_t>(WarmUpTicks + Ticks / 2);
  soak.Engine.SetTickCount(start);
  soak.Run(Ticks);
  // Counted on as a 32-bit counter: past INT_MAX to INT_MIN and on.
  EXPECT_EQ(soak.Engine.GetTickCount(), INT_MIN + static_cast<std::int32_t>(Ticks / 2 - 1));
}

}  // namespace
}  // namespace rain
