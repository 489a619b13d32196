// canvas-tick.exe [TICKS]: the cost of one rain tick drawn on a real window's
// canvas, at 320 drops (1920 x 1080) and 5,000 drops (30,000 x 1080), with
// the GDI calls a tick makes. Run under Wine by bench/canvas-tick.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "forms/application.h"
#include "rain/rain_engine.h"

namespace {

// Counts what the engine asks of the canvas and passes it on. The canvas
// makes one GDI call per fill and per text, and one per colour change.
class TCountingSurface final : public rain::IDrawSurface {
 public:
  explicit TCountingSurface(rain::IDrawSurface& canvas) : FCanvas(canvas) {}

  void SetBrushColor(rain::TColor color) override { FCanvas.SetBrushColor(color); }
  void SetFontHeight(std::int32_t height) override { FCanvas.SetFontHeight(height); }
  void SetFontColor(rain::TColor color) override {
    ColourChanges += color != FColor;
    FColor = color;
    FCanvas.SetFontColor(color);
  }
  void SetTextFlags(std::uint32_t flags) override { FCanvas.SetTextFlags(flags); }
  void FillRect(const rain::TRect& rect) override {
    ++Fills;
    FCanvas.FillRect(rect);
  }
  void TextOut(std::int32_t x, std::int32_t y, char glyph) override {
    ++Texts;
    FCanvas.TextOut(x, y, glyph);
  }

  long Fills = 0;
  long Texts = 0;
  long ColourChanges = 0;

 private:
  rain::IDrawSurface& FCanvas;
  rain::TColor FColor = 0xFFFFFFFF;
};

class TBenchForm final : public forms::TForm {
 public:
  TBenchForm() : TForm(L"TBenchForm") {
    SetBorderStyle(forms::TBorderStyle::bsNone);
    SetColor(forms::clBlack);
  }
};

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Measure(int width, int ticks) {
  forms::Application().Execute([&] {
    TBenchForm& form = forms::Application().CreateForm<TBenchForm>();
    form.SetBounds(0, 0, width, 1080);
    form.Show();
    rain::TRandomGenerator random(rain::TRandomGenerator::ClockSeed());
    rain::TRainEngine engine(random);
    TCountingSurface surface(form.Canvas());
    engine.SetGlyphSet("010");
    engine.SetDrawCanvas(&surface);
    engine.SetArea(width, 1080);
    engine.ResetGrid(width, 1080);
    for (int i = 0; i < 50; ++i) {
      engine.StepRain();  // warm-up: the context, the font, the brush
    }
    surface.Fills = surface.Texts = surface.ColourChanges = 0;

    LARGE_INTEGER start;
    LARGE_INTEGER end;
    ::QueryPerformanceCounter(&start);
    for (int i = 0; i < ticks; ++i) {
      engine.StepRain();
    }
    ::GdiFlush();
    ::QueryPerformanceCounter(&end);

    const double perTick = Seconds(start, end) / ticks;
    const int drops = engine.GetDropCount();
    std::printf(
        "%6d x 1080, %4d drops: %8.1f us per tick, %6.1f ns per drop; per tick: "
        "%.0f fills, %.0f texts, %.0f colour changes, %.0f GDI calls\n",
        width, drops, perTick * 1e6, perTick * 1e9 / drops,
        static_cast<double>(surface.Fills) / ticks, static_cast<double>(surface.Texts) / ticks,
        static_cast<double>(surface.ColourChanges) / ticks,
        static_cast<double>(surface.Fills + surface.Texts + surface.ColourChanges) / ticks);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  forms::Application().SetTitle(L"canvas-tick");
  Measure(1920, ticks);
  Measure(30000, ticks / 10 > 0 ? ticks / 10 : 1);
  return 0;
}
