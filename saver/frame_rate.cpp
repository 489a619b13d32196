/*
 * Turns frame times and the process's CPU time into a reading about once a second, then formats
 * and places that reading as two lines of text.
 */
#include "saver/frame_rate.h"

#include <cstdio>
#include <ctime>

namespace saver {

bool TFrameRate::FrameDrawn(TWallTime wall, TCpuTime cpu) {
  if (!FStarted) {
    // The first frame starts the first period; the frames after it count.
    FStarted = true;
    FPeriodStart = wall;
    FCpuAtStart = cpu;
    return false;
  }
  ++FFrames;
  const std::chrono::duration<double> elapsed = wall - FPeriodStart;
  // A period ends with the first frame a second or more after its start, so the rate divides by
  // the real length: 21 frames in 1.05 s give 20.0.
  if (elapsed < Period) {
    return false;
  }
  const std::chrono::duration<double> used = cpu - FCpuAtStart;
  FFramesPerSecond = FFrames / elapsed.count();
  FLoadPercent = 100 * used.count() / elapsed.count();
  FPeriodStart = wall;
  FCpuAtStart = cpu;
  FFrames = 0;
  return true;
}

std::array<std::string, 2> FrameRateLines(double framesPerSecond, double loadPercent) {
  char fps[32];
  char load[32];
  std::snprintf(fps, sizeof fps, "FPS: %5.1f", framesPerSecond);
  std::snprintf(load, sizeof load, "Load: %.1f%%", loadPercent);
  return {fps, load};
}

TFrameRatePlace FrameRatePlace(std::int32_t height, std::int32_t textWidth,
                               std::int32_t lineHeight) {
  constexpr std::int32_t Margin = 10;
  constexpr std::int32_t Padding = 3;
  constexpr std::int32_t Lines = 2;
  const std::int32_t top = height - Margin - Lines * lineHeight;
  return {{Margin - Padding, top - Padding, Margin + textWidth + Padding,
           top + Lines * lineHeight + Padding},
          Margin,
          top};
}

TFrameRate::TCpuTime ProcessCpuTime() {
  const std::clock_t ticks = std::clock();
  // clock() returns -1 when the time is unavailable; zero is given then.
  if (ticks == static_cast<std::clock_t>(-1)) {
    return {};
  }
  return std::chrono::duration_cast<TFrameRate::TCpuTime>(
      std::chrono::duration<double>(static_cast<double>(ticks) / CLOCKS_PER_SEC));
}

}  // namespace saver
