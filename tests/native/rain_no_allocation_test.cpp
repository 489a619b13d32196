// A tick must not allocate: this binary counts every operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "rain/rain_engine.h"

namespace {

std::atomic<long> allocations{0};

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
    engine.SetArea(60012, 1080);
    engine.ResetGrid(60012, 1080);

    const long before = allocations.load();
    for (int tick = 0; tick < 200; ++tick) {
      engine.StepRain();
    }
    EXPECT_EQ(allocations.load() - before, 0) << glyphs;
  }
}

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
