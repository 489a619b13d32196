// Milliseconds from starting `vimb --root` to its first rain on the screen
// of $DISPLAY, over RUNS starts: the root is read back below the banner
// strip until a pixel in one of the rain's tones shows; then the program is
// ended with SIGTERM and the root cleared for the next start.
// Usage: vimb-first-frame [RUNS]     (5)
#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "program.h"
#include "screen.h"

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int BannerHeight = 30;
constexpr int BandHeight = 256;

bool RainShows(const x11test::TShot& shot) {
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      const x11test::TRgb p = shot.At(x, y);
      if (p.G > 0 && x11test::IsRainTone(p)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || runs < 1) {
    std::fprintf(stderr, "usage: DISPLAY=... vimb-first-frame [RUNS]\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  const int width = DisplayWidth(display, DefaultScreen(display));
  std::vector<double> times;
  double pollMs = 0;
  for (int run = 0; run < runs; ++run) {
    XClearWindow(display, root);
    XSync(display, False);
    const auto start = TClock::now();
    x11test::TProgram vimb({"--root"}, {});
    int polls = 0;
    while (TClock::now() - start < 10s) {
      ++polls;
      if (RainShows(x11test::TShot(display, root, 0, BannerHeight, width, BandHeight))) {
        break;
      }
    }
    const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    times.push_back(ms);
    pollMs = std::max(pollMs, ms / polls);
    vimb.Signal(SIGTERM);
    vimb.WaitEnd(5s);
  }
  std::sort(times.begin(), times.end());
  std::printf("first-rain-ms median=%.0f min=%.0f max=%.0f runs=%d poll-ms=%.1f\n",
              times[times.size() / 2], times.front(), times.back(), runs, pollMs);
  XCloseDisplay(display);
  return 0;
}
