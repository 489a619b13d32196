/*
 * Builds the drawing surface and the saver screen on one X target and passes the event loop's
 * calls on to them. Time takes one of two routes, fixed at construction: through the power pause
 * when monitor power can be read, otherwise straight to the screen. Deadline and TimeReached must
 * choose the same route, since each deadline is answered by the matching tick.
 */
#include "x11/saver_window.h"

#include "rain/random_source.h"
#include "saver/rain_pace.h"

namespace x11 {

TSaverSurface::TSaverSurface(Display* display, const TDrawTarget& target, bool showFrameRate)
    : FRain(display, target, saver::RainFontFace), FBanner(display, target) {
  if (showFrameRate) {
    FFrameRate.emplace(display, target);
  }
}

rain::TRect TSaverSurface::DrawFrameRate(const std::array<std::string, 2>& lines,
                                         std::int32_t height) {
  return FFrameRate ? FFrameRate->Draw(lines, height) : rain::TRect{};
}

TSaverWindow::TSaverWindow(Display* display, const TDrawTarget& target,
                           settings::TGlyphChoice glyphs, bool showFrameRate)
    : FSurface(display, target, showFrameRate),
      FScreen(FSurface, glyphs, target.Width, target.Height, showFrameRate,
              rain::TRandomGenerator::ClockSeed()),
      FMonitors(TDpmsMonitors::Find(display)) {
  const TClock::time_point start = TClock::now();
  FScreen.Start(start);
  if (FMonitors) {
    // The pause works on FScreen and FMonitors, so it is declared after both and destroyed before
    // them.
    FPowerPause.emplace(FScreen, *FMonitors, start);
  }
}

void TSaverWindow::TimeReached(TClock::time_point now) {
  if (FPowerPause) {
    FPowerPause->TimeReached(now);
  } else {
    FScreen.TimeReached(now);
  }
}

TClock::time_point TSaverWindow::Deadline() const {
  return FPowerPause ? FPowerPause->Deadline() : FScreen.Deadline();
}

void TSaverWindow::KeyPressed(KeySym key) {
  if (key == XK_q || key == XK_Q || key == XK_Escape) {
    FEnded = true;
  }
}

}  // namespace x11
