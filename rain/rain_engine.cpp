#include "rain/rain_engine.h"

namespace rain {

namespace {

constexpr std::int32_t CellWidth = TRainEngine::CellWidth;
constexpr std::int32_t CellHeight = TRainEngine::CellHeight;

// Tick counter that runs on past 2^31 without undefined behaviour: it wraps to
// negative values, as a 32-bit counter does.
std::int32_t NextTick(std::int32_t ticks) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ticks) + 1u);
}

// TickCount mod Period, kept non-negative after the counter has wrapped.
std::int32_t TickPhase(std::int32_t ticks, std::int32_t period) {
  const std::int32_t phase = ticks % period;
  return phase < 0 ? phase + period : phase;
}

}  // namespace

void TRainEngine::SetArea(std::int32_t width, std::int32_t height) {
  FAreaW = width;
  FAreaH = height;
}

void TRainEngine::SetGlyphSet(std::string_view glyphs) {
  GlyphSet = glyphs;
  GlyphCount = static_cast<std::int64_t>(GlyphSet.size());
}

void TRainEngine::ResetGrid(std::int32_t windowWidth, std::int32_t windowHeight) {
  if (FDrawCanvas != nullptr) {
    FDrawCanvas->SetTextFlags(TextFlagsNone);
    FDrawCanvas->SetBrushColor(clBlack);
    FDrawCanvas->FillRect({0, 0, windowWidth, windowHeight});
    FDrawCanvas->SetFontHeight(CellHeight);
  }
  FCellW = CellWidth;
  FCellH = CellHeight;
  FCols = FAreaW / FCellW;
  FRows = FAreaH / FCellH;
  ResetDrops();
}

void TRainEngine::ResetDrops() {
  DropCount = 0;
  const std::int32_t n = 2 * FCols;
  for (std::int32_t i = 0; i < n; ++i) {
    AddDrop();
  }
}

void TRainEngine::AddDrop() {
  if (DropCount >= MaxDrops) {
    return;
  }
  TDrop& drop = Drops[DropCount];
  drop.Col = DropCount % FCols;
  drop.Row = FRandom.Below(FRows);
  drop.Period = FRandom.Below(3) + 1;
  drop.Brightness = FRandom.Below(100);
  ++DropCount;
}

void TRainEngine::RestartDrop(TDrop& drop) {
  drop.Row = 0;
  drop.Period = FRandom.Below(3) + 1;
  drop.Brightness = FRandom.Below(100);
}

void TRainEngine::StepRain() {
  for (std::int32_t i = 0; i < DropCount; ++i) {
    TDrop& drop = Drops[i];
    // Pick 0 yields no glyph; the set's last character is never picked.
    const std::int32_t k = FRandom.Below(static_cast<std::int32_t>(GlyphCount));
    const char glyph = k == 0 ? '\0' : GlyphSet[k - 1];
    DrawGlyph(drop, glyph);
    if (TickPhase(TickCount, drop.Period) == 0) {
      ++drop.Row;
      if (drop.Row > FRows + 1) {
        RestartDrop(drop);
      }
    }
  }
  TickCount = NextTick(TickCount);
}

void TRainEngine::DrawGlyph(const TDrop& drop, char glyph) {
  // A NUL pick is in no glyph set: such a tick paints nothing for the drop.
  if (FDrawCanvas == nullptr || GlyphSet.find(glyph) == std::string::npos) {
    return;
  }
  const std::int32_t x = FCellW * drop.Col;

  // The tail wraps by FRows + 1 (not + 2), as often as it takes.
  std::int32_t tail = drop.Row - TailDistance;
  while (tail < 0) {
    tail += FRows + 1;
  }
  FDrawCanvas->FillRect({x, FCellH * tail, x + FCellW, FCellH * tail + FCellH});

  const std::int32_t c = drop.Brightness * 255 / 100;
  const std::int32_t dc = c / 3;
  if (drop.Row > 0) {
    FDrawCanvas->SetFontColor(Tone(dc));
    FDrawCanvas->TextOut(x, FCellH * (drop.Row - 1), glyph);
  }
  FDrawCanvas->SetFontColor(Tone(c));
  FDrawCanvas->TextOut(x, FCellH * drop.Row, glyph);
}

}  // namespace rain
