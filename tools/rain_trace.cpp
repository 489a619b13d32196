// rain-trace WIDTH HEIGHT TYPE TICKS SEED: prints everything the rain engine
// draws on a WIDTH x HEIGHT area, with the glyph set the stored Type text TYPE
// selects and the saver's generator seeded with SEED.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "rain/rain_engine.h"
#include "rain/trace.h"
#include "settings/vimb_settings.h"

namespace {

template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Far beyond any screen, and small enough that no cell coordinate overflows.
constexpr std::int32_t MaxSide = 1000000;

int Usage() {
  std::fputs("usage: rain-trace WIDTH HEIGHT TYPE TICKS SEED (WIDTH, HEIGHT 0 to 1000000)\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    return Usage();
  }
  const auto width = ParseNumber<std::int32_t>(argv[1]);
  const auto height = ParseNumber<std::int32_t>(argv[2]);
  const std::string_view type = argv[3];
  const auto ticks = ParseNumber<std::uint64_t>(argv[4]);
  const auto seed = ParseNumber<std::uint64_t>(argv[5]);
  if (!width || !height || !ticks || !seed || *width < 0 || *height < 0 || *width > MaxSide ||
      *height > MaxSide) {
    return Usage();
  }

  const rain::TTraceSink print = [](const rain::TTraceEvent& event) {
    std::puts(rain::FormatEvent(event).c_str());
  };
  rain::TRandomGenerator generator(*seed);
  rain::TRecordingRandom random(generator, print);
  rain::TRecordingSurface surface(print);

  rain::TRainEngine engine(random);
  engine.SetGlyphSet(settings::GlyphSetFor(settings::ChoiceForType(type)));
  engine.SetDrawCanvas(&surface);
  engine.SetArea(*width, *height);
  engine.ResetGrid(*width, *height);
  for (std::uint64_t i = 0; i < *ticks; ++i) {
    print(rain::TTickEvent{engine.GetTickCount()});
    engine.StepRain();
  }
  return 0;
}
