#pragma once

#include "x11/xlib.h"

#include <optional>

#include "saver/monitor_power.h"
#include "saver/saver_screen.h"
#include "saver/saver_surface.h"
#include "settings/glyph_choice.h"
#include "x11/banner_strip.h"
#include "x11/draw_target.h"
#include "x11/frame_rate_text.h"
#include "x11/monitor_power.h"
#include "x11/rain_surface.h"
#include "x11/window_events.h"

namespace x11 {

// The saver's picture on an X window: the rain, the banner and the reading
// drawn with X.
class TSaverSurface final : public saver::ISaverSurface {
 public:
  TSaverSurface(Display* display, const TDrawTarget& target, bool showFrameRate);

  rain::IDrawSurface& Rain() override { return FRain; }
  void KeepRainBelow(std::int32_t top) override { FRain.KeepBelow(top); }
  void DrawBanner(std::int32_t width) override { FBanner.Draw(width); }
  rain::TRect DrawFrameRate(const std::array<std::string, 2>& lines, std::int32_t height) override;

 private:
  TRainSurface FRain;
  TBannerStrip FBanner;
  std::optional<TFrameRateText> FFrameRate;
};

// The saver on an X window: X events turned into the saver screen's calls;
// the program's own window also ends on q and Esc. Where the server reports
// the monitors' power, the rain stands still while they are off.
class TSaverWindow final : public IWindowEvents {
 public:
  TSaverWindow(Display* display, const TDrawTarget& target, settings::TGlyphChoice glyphs,
               bool showFrameRate);

  void Exposed(const rain::TRect& area) override { FScreen.Exposed(area); }
  void Resized(int width, int height) override { FScreen.Resized(width, height); }
  void KeyPressed(KeySym key) override;
  void CloseRequested() override { FEnded = true; }
  void Destroyed() override { FEnded = true; }
  void TimeReached(TClock::time_point now) override;
  TClock::time_point Deadline() const override;
  bool Ended() const override { return FEnded; }

 private:
  TSaverSurface FSurface;
  saver::TSaverScreen FScreen;
  std::optional<TDpmsMonitors> FMonitors;
  std::optional<saver::TMonitorPowerPause> FPowerPause;
  bool FEnded = false;
};

}  // namespace x11
