#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "rain/draw_surface.h"
#include "rain/random_source.h"

namespace rain {

// What the engine did, one event at a time: its random draws and its paints.
struct TRandEvent {
  std::int32_t N = 0;
  std::int32_t Value = 0;
  friend bool operator==(const TRandEvent&, const TRandEvent&) = default;
};
struct TFillEvent {
  TRect Rect;
  TColor Color = 0;
  friend bool operator==(const TFillEvent&, const TFillEvent&) = default;
};
struct TTextEvent {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  char Glyph = 0;
  TColor Color = 0;
  friend bool operator==(const TTextEvent&, const TTextEvent&) = default;
};
struct TTickEvent {
  std::int32_t Tick = 0;
  friend bool operator==(const TTickEvent&, const TTickEvent&) = default;
};
using TTraceEvent = std::variant<TRandEvent, TFillEvent, TTextEvent, TTickEvent>;
using TTraceSink = std::function<void(const TTraceEvent&)>;

// One line of rain-trace output: "rand N V", "fill L T R B RRGGBB",
// "text X Y C RRGGBB" or "tick K"; colours red first.
std::string FormatEvent(const TTraceEvent& event);

// A drawing surface that keeps the state a canvas keeps and reports every
// fill and text draw with the colour it paints in.
class TRecordingSurface final : public IDrawSurface {
 public:
  explicit TRecordingSurface(TTraceSink sink) : FSink(std::move(sink)) {}

  void SetBrushColor(TColor color) override { FBrushColor = color; }
  void SetFontHeight(std::int32_t height) override { FFontHeight = height; }
  void SetFontColor(TColor color) override { FFontColor = color; }
  void SetTextFlags(std::uint32_t flags) override { FTextFlags = flags; }
  void FillRect(const TRect& rect) override { FSink(TFillEvent{rect, FBrushColor}); }
  void TextOut(std::int32_t x, std::int32_t y, char glyph) override {
    FSink(TTextEvent{x, y, glyph, FFontColor});
  }

  TColor BrushColor() const { return FBrushColor; }
  std::int32_t FontHeight() const { return FFontHeight; }
  std::uint32_t TextFlags() const { return FTextFlags; }

 private:
  TTraceSink FSink;
  TColor FBrushColor = 0xFFFFFF;
  TColor FFontColor = 0;
  std::int32_t FFontHeight = -11;
  std::uint32_t FTextFlags = 0xFFFFFFFF;
};

// Passes draws through to another source and reports each one.
class TRecordingRandom final : public IRandomSource {
 public:
  TRecordingRandom(IRandomSource& source, TTraceSink sink)
      : FSource(source), FSink(std::move(sink)) {}

  std::int32_t Below(std::int32_t n) override {
    const std::int32_t value = FSource.Below(n);
    FSink(TRandEvent{n, value});
    return value;
  }

 private:
  IRandomSource& FSource;
  TTraceSink FSink;
};

}  // namespace rain
