// A tick must not allocate: this binary counts every operator new.
#include <gtest/gtest.h>

#include "rain/rain_engine.h"
#include "tests/allocation_counter.h"

namespace {

using testing_support::allocations;

// Does nothing in any call, so an allocation counted during a tick comes from the engine and not
// from the surface.
class TNullSurface final : public rain::IDrawSurface {
 public:
  void SetBrushColor(rain::TColor) override {}
  void SetFontHeight(std::int32_t) override {}
  void SetFontColor(rain::TColor) override {}
  void SetTextFlags(std::uint32_t) override {}
  void FillRect(const rain::TRect&) override {}
  void TextOut(std::int32_t, std::int32_t, char) override {}
};

TEST(RainEngine, TicksAllocateNothing) {
  for (const char* glyphs : {"010", "01234567890"}) {
    rain::TRandomGenerator random(1);
    TNullSurface surface;
    rain::TRainEngine engine(random);
    engine.SetGlyphSet(glyphs);
    engine.SetDrawCanvas(&surface);
    // 60012 / 12 gives 5001 columns, enough to fill the drop table.
    engine.SetArea(60012, 1080);
    engine.ResetGrid(60012, 1080);

    // Read after the set-up, whose own allocations are allowed.
    const long before = allocations.load();
    // With 67 rows, a drop moving every tick restarts within 69 ticks, so 200 cover restarts too.
    for (int tick = 0; tick < 200; ++tick) {
      engine.StepRain();
    }
    EXPECT_EQ(allocations.load() - before, 0) << glyphs;
  }
}

}  // namespace
