#include "saver/saver_screen.h"

#include <algorithm>

#include "saver/banner.h"
#include "saver/rain_pace.h"

namespace saver {

namespace {

constexpr std::chrono::milliseconds Tick{TickMs};

}  // namespace

TSaverScreen::TSaverScreen(ISaverSurface& surface, settings::TGlyphChoice glyphs,
                           std::int32_t width, std::int32_t height, bool showFrameRate,
                           std::uint64_t seed)
    : FSurface(surface), FRandom(seed), FRain(FRandom), FWidth(width), FHeight(height) {
  FRain.SetGlyphSet(settings::GlyphSetFor(glyphs));
  FRain.SetTickCount(0);
  FRain.SetDrawCanvas(&FSurface.Rain());
  FRain.SetArea(FWidth, FHeight);
  FRain.ResetGrid(FWidth, FHeight);
  if (showFrameRate) {
    FFrameRate.emplace();
  }
}

void TSaverScreen::Start(TClock::time_point now) {
  ShowBanner(true);
  DrawFrameRate();
  FStart = now;
  FNextTick = FStart + Tick;
}

void TSaverScreen::ShowBanner(bool visible) {
  FBannerVisible = visible;
  if (visible) {
    // The strip covers the rain: the rain's draws stay below it.
    FSurface.KeepRainBelow(BannerHeight);
    FSurface.DrawBanner(FWidth);
  } else {
    // Uncovered, the strip is painted black and the rain reaches it again.
    FSurface.KeepRainBelow(0);
    FSurface.Rain().SetBrushColor(rain::clBlack);
    FSurface.Rain().FillRect({0, 0, FWidth, BannerHeight});
  }
}

void TSaverScreen::DrawFrameRate() {
  if (!FFrameRate) {
    return;
  }
  const rain::TRect box = FSurface.DrawFrameRate(
      FrameRateLines(FFrameRate->FramesPerSecond(), FFrameRate->LoadPercent()), FHeight);
  // A shorter reading's box leaves the end of the last one's uncovered
  // (the load going from 10.0 % to 9.9 %): black there, as its box was.
  if (FReadingBox && FReadingBox->Right > box.Right) {
    FSurface.Rain().SetBrushColor(rain::clBlack);
    FSurface.Rain().FillRect(
        {box.Right, FReadingBox->Top, FReadingBox->Right, FReadingBox->Bottom});
  }
  FReadingBox = box;
}

void TSaverScreen::Exposed(const rain::TRect& area) {
  FSurface.Rain().SetBrushColor(rain::clBlack);
  FSurface.Rain().FillRect(area);
  if (FBannerVisible && area.Top < BannerHeight) {
    FSurface.DrawBanner(FWidth);
  }
  DrawFrameRate();
}

void TSaverScreen::Resized(std::int32_t width, std::int32_t height) {
  // Unlike the Windows saver's fixed area, the grid follows the new size.
  FWidth = width;
  FHeight = height;
  FRain.SetArea(width, height);
  FRain.ResetGrid(width, height);
  // The picture is black again: no reading to cover.
  FReadingBox.reset();
  if (FBannerVisible) {
    FSurface.DrawBanner(width);
  }
  DrawFrameRate();
}

TClock::time_point TSaverScreen::BannerStepTime(std::size_t step) const {
  return FStart + std::chrono::milliseconds(BannerSteps[step].IntervalMs);
}

void TSaverScreen::Pause() {
  FPaused = true;
}

void TSaverScreen::Resume(TClock::time_point now) {
  if (FPaused) {
    FPaused = false;
    FNextTick = now + Tick;
  }
}

void TSaverScreen::TimeReached(TClock::time_point now) {
  if (FPaused) {
    return;
  }
  while (FNextBannerStep < BannerSteps.size() && now >= BannerStepTime(FNextBannerStep)) {
    ShowBanner(BannerSteps[FNextBannerStep].Visible);
    ++FNextBannerStep;
  }
  if (now >= FNextTick) {
    FRain.StepRain();
    if (FFrameRate) {
      FFrameRate->FrameDrawn(now, ProcessCpuTime());
      DrawFrameRate();
    }
    FNextTick += Tick;
    // After a stall the rain goes on at its pace, without catching up.
    if (FNextTick <= now) {
      FNextTick = now + Tick;
    }
  }
}

TClock::time_point TSaverScreen::Deadline() const {
  if (FPaused) {
    return TClock::time_point::max();
  }
  if (FNextBannerStep < BannerSteps.size()) {
    return std::min(FNextTick, BannerStepTime(FNextBannerStep));
  }
  return FNextTick;
}

}  // namespace saver
