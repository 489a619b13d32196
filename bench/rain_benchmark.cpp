// Cost of one tick: build/native/bench/rain_benchmark
#include <benchmark/benchmark.h>

#include "rain/rain_engine.h"

namespace {

// Draws nothing, so that the engine's own work is what gets timed. DoNotOptimize makes the
// compiler treat a value as used, so the work of computing it is not dropped.
class TNullSurface final : public rain::IDrawSurface {
 public:
  void SetBrushColor(rain::TColor) override {}
  void SetFontHeight(std::int32_t) override {}
  void SetFontColor(rain::TColor color) override { benchmark::DoNotOptimize(color); }
  void SetTextFlags(std::uint32_t) override {}
  void FillRect(const rain::TRect& rect) override { benchmark::DoNotOptimize(rect); }
  void TextOut(std::int32_t, std::int32_t, char glyph) override { benchmark::DoNotOptimize(glyph); }
};

// The setup stays outside the timed loop. The generator and the surface are declared before the
// engine, so they outlive it.
void StepRain(benchmark::State& state) {
  const auto width = static_cast<std::int32_t>(state.range(0));
  rain::TRandomGenerator random(rain::TRandomGenerator::ClockSeed());
  TNullSurface surface;
  rain::TRainEngine engine(random);
  engine.SetGlyphSet("010");
  engine.SetDrawCanvas(&surface);
  engine.SetArea(width, 1080);
  engine.ResetGrid(width, 1080);
  for (auto _ : state) {
    engine.StepRain();
  }
  state.counters["drops"] = engine.GetDropCount();
  // kIsRate divides by the measured time and kInvert turns the result over, leaving the time per
  // drop: 1000 ticks of 320 drops in 3.2 ms come to 10 ns.
  state.counters["ns_per_drop"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * engine.GetDropCount(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(StepRain)->Arg(1920)->Arg(60012)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
