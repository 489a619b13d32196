#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "rain/rain_engine.h"
#include "rain/random_source.h"
#include "saver/frame_rate.h"
#include "saver/saver_surface.h"
#include "settings/glyph_choice.h"

namespace saver {

using TClock = std::chrono::steady_clock;

// What the saver shows and when, whatever window it shows in: the rain set
// up once over the picture and rebuilt on every resize, one engine step
// every 50 ms, the banner strip and its blinks counted from the start, black
// wherever the window was exposed, and with `showFrameRate` the frame rate
// over the rain. Each front end turns its events into these calls and draws
// through its own surface. Holds the engine's drop table: keep it on the heap.
class TSaverScreen {
 public:
  TSaverScreen(ISaverSurface& surface, settings::TGlyphChoice glyphs, std::int32_t width,
               std::int32_t height, bool showFrameRate, std::uint64_t seed);

  // Shows the banner and starts the clocks: the blinks and the ticks count
  // from here, the strip's first showing, as the saver window's timers count
  // from its creation (what the fonts took to load does not shorten it).
  void Start(TClock::time_point now);

  // Part of the picture was uncovered: black again, the banner and the
  // reading drawn again where they show.
  void Exposed(const rain::TRect& area);
  // The picture has a new size: the grid follows it.
  void Resized(std::int32_t width, std::int32_t height);
  // The clock has reached Deadline(): the banner's steps and the tick that are due.
  void TimeReached(TClock::time_point now);
  // When it next wants TimeReached; TClock::time_point::max() while paused.
  TClock::time_point Deadline() const;

  // Nothing shows the picture (the displays are off, the compositor stopped
  // asking for frames): the rain stands still and Deadline() waits for
  // ever. Resume goes on where the rain stood, one step after `now`,
  // without catching up, as after a stall; the banner keeps to its
  // schedule counted from the start.
  void Pause();
  void Resume(TClock::time_point now);
  bool Paused() const { return FPaused; }

  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }
  bool BannerVisible() const { return FBannerVisible; }
  const rain::TRainEngine& Rain() const { return FRain; }

 private:
  void ShowBanner(bool visible);
  void DrawFrameRate();
  TClock::time_point BannerStepTime(std::size_t step) const;

  ISaverSurface& FSurface;
  rain::TRandomGenerator FRandom;
  rain::TRainEngine FRain;
  std::optional<TFrameRate> FFrameRate;
  std::int32_t FWidth;
  std::int32_t FHeight;
  bool FBannerVisible = false;
  bool FPaused = false;
  std::size_t FNextBannerStep = 0;
  TClock::time_point FStart;
  TClock::time_point FNextTick;
  // Where the last reading's box stands, once one was drawn at this size.
  std::optional<rain::TRect> FReadingBox;
};

}  // namespace saver
