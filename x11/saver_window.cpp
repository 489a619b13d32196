#include "x11/saver_window.h"

#include "x11/xlib.h"

#include <algorithm>

#include "saver/banner.h"
#include "saver/rain_pace.h"

namespace x11 {

namespace {

constexpr std::chrono::milliseconds Tick{saver::TickMs};

}  // namespace

TSaverWindow::TSaverWindow(Display* display, const TDrawTarget& target,
                           settings::TGlyphChoice glyphs, bool showFrameRate)
    : FRandom(rain::TRandomGenerator::ClockSeed()),
      FRain(FRandom),
      FSurface(display, target, saver::RainFontFace),
      FBanner(display, target),
      FWidth(target.Width),
      FHeight(target.Height) {
  FRain.SetGlyphSet(settings::GlyphSetFor(glyphs));
  FRain.SetTickCount(0);
  FRain.SetDrawCanvas(&FSurface);
  FRain.SetArea(FWidth, FHeight);
  FRain.ResetGrid(FWidth, FHeight);
  if (showFrameRate) {
    FFrameRate.emplace(display, target);
  }
  ShowBanner(true);
  // The banner's blinks and the ticks count from here, the strip's first
  // showing, as the saver window's timers count from its creation: what the
  // fonts and the glyphs took to load does not shorten the strip's time.
  FStart = TClock::now();
  FNextTick = FStart + Tick;
}

void TSaverWindow::ShowBanner(bool visible) {
  FBannerVisible = visible;
  if (visible) {
    // The strip covers the rain: the rain's draws stay below it.
    FSurface.KeepBelow(saver::BannerHeight);
    FBanner.Draw(FWidth);
  } else {
    // Uncovered, the strip is painted black and the rain reaches it again.
    FSurface.KeepBelow(0);
    FSurface.FillRect({0, 0, FWidth, saver::BannerHeight});
  }
}

void TSaverWindow::Exposed(const rain::TRect& area) {
  FSurface.FillRect(area);
  if (FBannerVisible && area.Top < saver::BannerHeight) {
    FBanner.Draw(FWidth);
  }
  if (FFrameRate) {
    FFrameRate->Draw(FHeight);
  }
}

void TSaverWindow::Resized(int width, int height) {
  // Unlike the Windows saver's fixed area, the grid follows the new size.
  FWidth = width;
  FHeight = height;
  FRain.SetArea(width, height);
  FRain.ResetGrid(width, height);
  if (FBannerVisible) {
    FBanner.Draw(width);
  }
  if (FFrameRate) {
    FFrameRate->Draw(height);
  }
}

void TSaverWindow::KeyPressed(KeySym key) {
  if (key == XK_q || key == XK_Q || key == XK_Escape) {
    FEnded = true;
  }
}

TClock::time_point TSaverWindow::BannerStepTime(std::size_t step) const {
  return FStart + std::chrono::milliseconds(saver::BannerSteps[step].IntervalMs);
}

void TSaverWindow::TimeReached(TClock::time_point now) {
  while (FNextBannerStep < saver::BannerSteps.size() && now >= BannerStepTime(FNextBannerStep)) {
    ShowBanner(saver::BannerSteps[FNextBannerStep].Visible);
    ++FNextBannerStep;
  }
  if (now >= FNextTick) {
    FRain.StepRain();
    if (FFrameRate) {
      FFrameRate->FrameDrawn(now, FHeight);
    }
    FNextTick += Tick;
    // After a stall the rain goes on at its pace, without catching up.
    if (FNextTick <= now) {
      FNextTick = now + Tick;
    }
  }
}

TClock::time_point TSaverWindow::Deadline() const {
  if (FNextBannerStep < saver::BannerSteps.size()) {
    return std::min(FNextTick, BannerStepTime(FNextBannerStep));
  }
  return FNextTick;
}

}  // namespace x11
