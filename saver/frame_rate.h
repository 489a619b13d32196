#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "rain/draw_surface.h"

namespace saver {

// What "Show frame rate" (--fps) shows, as XScreenSaver's programs show it:
// the frames drawn per second and the processor time the process used as a
// share of the wall time, both over the last period of about a second.
class TFrameRate {
 public:
  using TWallTime = std::chrono::steady_clock::time_point;
  using TCpuTime = std::chrono::nanoseconds;

  // How long each reading counts frames.
  static constexpr std::chrono::seconds Period{1};

  // One frame drawn at `wall`, the process having used `cpu` of processor
  // time by then. True when a period ended with it: a new reading.
  bool FrameDrawn(TWallTime wall, TCpuTime cpu);

  // The last reading; 0 until the first period has ended.
  double FramesPerSecond() const { return FFramesPerSecond; }
  double LoadPercent() const { return FLoadPercent; }

 private:
  bool FStarted = false;
  TWallTime FPeriodStart;
  TCpuTime FCpuAtStart{};
  int FFrames = 0;
  double FFramesPerSecond = 0;
  double FLoadPercent = 0;
};

// The reading's lines, top first: "FPS:  20.0" and "Load: 3.1%".
std::array<std::string, 2> FrameRateLines(double framesPerSecond, double loadPercent);

// Where the reading stands, as XScreenSaver's programs show theirs: its
// lines 10 pixels from the picture's left and bottom edges, on a black box
// 3 pixels wider all round that sets them apart from the rain.
struct TFrameRatePlace {
  rain::TRect Box;
  std::int32_t Left = 0;      // of the text
  std::int32_t FirstTop = 0;  // of the first line
};
TFrameRatePlace FrameRatePlace(std::int32_t height, std::int32_t textWidth,
                               std::int32_t lineHeight);

// The processor time this process has used so far.
TFrameRate::TCpuTime ProcessCpuTime();

}  // namespace saver
