#pragma once

#include "x11/xlib.h"

#include <cstddef>
#include <optional>

#include "rain/rain_engine.h"
#include "rain/random_source.h"
#include "settings/glyph_choice.h"
#include "x11/banner_strip.h"
#include "x11/draw_target.h"
#include "x11/frame_rate_text.h"
#include "x11/rain_surface.h"
#include "x11/window_events.h"

namespace x11 {

// The saver on an X window, as the Windows saver window drives the rain:
// set up once, a new grid on every resize, one engine step every 50 ms, the
// banner strip and its blinks counted from the start; black wherever the
// window is exposed. With `showFrameRate`, the frame rate over the rain.
class TSaverWindow final : public IWindowEvents {
 public:
  TSaverWindow(Display* display, const TDrawTarget& target, settings::TGlyphChoice glyphs,
               bool showFrameRate);

  void Exposed(const rain::TRect& area) override;
  void Resized(int width, int height) override;
  void KeyPressed(KeySym key) override;
  void CloseRequested() override { FEnded = true; }
  void Destroyed() override { FEnded = true; }
  void TimeReached(TClock::time_point now) override;
  TClock::time_point Deadline() const override;
  bool Ended() const override { return FEnded; }

 private:
  void ShowBanner(bool visible);
  TClock::time_point BannerStepTime(std::size_t step) const;

  rain::TRandomGenerator FRandom;
  rain::TRainEngine FRain;
  TRainSurface FSurface;
  TBannerStrip FBanner;
  std::optional<TFrameRateText> FFrameRate;
  int FWidth;
  int FHeight;
  bool FBannerVisible = false;
  std::size_t FNextBannerStep = 0;
  TClock::time_point FStart;
  TClock::time_point FNextTick;
  bool FEnded = false;
};

}  // namespace x11
