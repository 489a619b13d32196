#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string_view>
#include <variant>
#include <vector>

#include "rain/rain_engine.h"
#include "rain/trace.h"

namespace rain {

// Failures show events as trace lines.
inline void PrintTo(const TRandEvent& e, std::ostream* os) {
  *os << FormatEvent(e);
}
inline void PrintTo(const TFillEvent& e, std::ostream* os) {
  *os << FormatEvent(e);
}
inline void PrintTo(const TTextEvent& e, std::ostream* os) {
  *os << FormatEvent(e);
}
inline void PrintTo(const TTickEvent& e, std::ostream* os) {
  *os << FormatEvent(e);
}

}  // namespace rain

namespace rain::testing {

// Hands out the values a test scripted, one a draw, then zeros.
class TScriptedRandom final : public IRandomSource {
 public:
  std::int32_t Below(std::int32_t n) override {
    if (FValues.empty()) {
      return 0;
    }
    const std::int32_t value = FValues.front();
    FValues.pop_front();
    EXPECT_TRUE(value == 0 || value < n) << "scripted " << value << " below " << n;
    return n <= 0 ? 0 : value;
  }
  void Push(std::initializer_list<std::int32_t> values) {
    FValues.insert(FValues.end(), values.begin(), values.end());
  }

 private:
  std::deque<std::int32_t> FValues;
};

// An engine drawing on a recording surface, every draw and paint logged in order.
struct TRainRig {
  explicit TRainRig(std::string_view glyphs = "010") {
    Engine.SetGlyphSet(glyphs);
    Engine.SetDrawCanvas(&Surface);
  }
  TRainRig(const TRainRig&) = delete;

  void Build(std::int32_t width, std::int32_t height) {
    Engine.SetArea(width, height);
    Engine.ResetGrid(width, height);
  }
  // The drop's row, period and brightness, as AddDrop draws them.
  void ScriptDrop(std::int32_t row, std::int32_t period, std::int32_t brightness) {
    Script.Push({row, period - 1, brightness});
  }
  void Step() {
    Events.clear();
    Engine.StepRain();
  }
  std::vector<TTraceEvent> Paints() const {
    std::vector<TTraceEvent> paints;
    for (const TTraceEvent& e : Events) {
      if (std::holds_alternative<TFillEvent>(e) || std::holds_alternative<TTextEvent>(e)) {
        paints.push_back(e);
      }
    }
    return paints;
  }

  std::vector<TTraceEvent> Events;
  TScriptedRandom Script;
  TRecordingRandom Random{Script, [this](const TTraceEvent& e) { Events.push_back(e); }};
  TRecordingSurface Surface{[this](const TTraceEvent& e) { Events.push_back(e); }};
  TRainEngine Engine{Random};
};

// Paint events of one drawing tick: the tail blank, the dim copy, the head.
inline TFillEvent Blank(std::int32_t col, std::int32_t row) {
  return {{12 * col, 16 * row, 12 * col + 12, 16 * row + 16}, clBlack};
}
inline TTextEvent Glyph(std::int32_t col, std::int32_t row, char glyph, TColor color) {
  return {12 * col, 16 * row, glyph, color};
}

}  // namespace rain::testing
