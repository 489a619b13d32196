// vimb --fullscreen natively on GNOME's mutter 43 (headless; no layer
// shell, so one full-screen xdg-shell window per output): with one output
// and with two, each output has its own window at that output's size. mutter
// offers no read-back without GNOME Shell and sends no surface enter events
// headless, so the test reads what mutter told the client (its protocol log,
// WAYLAND_DEBUG): each window asked full screen on an output is given that
// output's size. Its headless seat has no input devices: input is tested on
// sway.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "compositor_rig.h"

namespace {

using namespace std::chrono_literals;
using compositortest::TMutter;

struct TSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// What the compositor told the client about its windows, by object name.
struct TWindows {
  std::map<std::string, TSize> OutputModes;         // wl_output@N -> its mode
  std::map<std::string, TSize> LastConfigure;       // xdg_toplevel@N -> its last size
  std::map<std::string, std::string> FullScreenOn;  // xdg_toplevel@N -> wl_output@M
};

TWindows ReadWindows(const std::string& log) {
  TWindows windows;
  const std::regex mode(R"((wl_output@\d+)\.mode\(\d+, (\d+), (\d+), )");
  const std::regex fullScreen(R"((xdg_toplevel@\d+)\.set_fullscreen\((wl_output@\d+)\))");
  const std::regex configure(R"((xdg_toplevel@\d+)\.configure\((\d+), (\d+), )");
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, mode)) {
      windows.OutputModes[m[1]] = {std::stoi(m[2]), std::stoi(m[3])};
    } else if (std::regex_search(line, m, fullScreen)) {
      windows.FullScreenOn[m[1]] = m[2];
    } else if (std::regex_search(line, m, configure)) {
      const TSize size{std::stoi(m[2]), std::stoi(m[3])};
      if (size.Width > 0 && size.Height > 0) {
        windows.LastConfigure[m[1]] = size;
      }
    }
  }
  return windows;
}

struct TMonitorsCase {
  const char* Name;
  std::vector<std::pair<int, int>> Monitors;
};

void PrintTo(const TMonitorsCase& c, std::ostream* os) {
  *os << c.Name;
}

class MutterSaverTest : public ::testing::TestWithParam<TMonitorsCase> {};

TEST_P(MutterSaverTest, EachOutputHasItsOwnFullScreenWindowOfItsSize) {
  const auto& monitors = GetParam().Monitors;
  TMutter mutter(monitors);
  const auto vimb =
      mutter.Start({mutter.UserCopy(VIMB_PROGRAM), "--fullscreen"}, {"WAYLAND_DEBUG=1"});
  // Until mutter has sized every window, at most 10 s.
  TWindows windows;
  const auto until = std::chrono::steady_clock::now() + 10s;
  do {
    std::this_thread::sleep_for(300ms);
    windows = ReadWindows(vimb->Stderr());
  } while (std::chrono::steady_clock::now() < until &&
           windows.LastConfigure.size() < monitors.size());
  ASSERT_TRUE(vimb->Running()) << vimb->Stderr().substr(0, 4000);
  ASSERT_EQ(windows.OutputModes.size(), monitors.size());
  ASSERT_EQ(windows.FullScreenOn.size(), monitors.size());
  // Each window is full screen on an output of its own, at that size.
  std::set<std::string> outputsCovered;
  for (const auto& [toplevel, output] : windows.FullScreenOn) {
    SCOPED_TRACE(toplevel + " on " + output);
    outputsCovered.insert(output);
    ASSERT_TRUE(windows.LastConfigure.contains(toplevel));
    EXPECT_EQ(windows.LastConfigure[toplevel], windows.OutputModes[output]);
  }
  EXPECT_EQ(outputsCovered.size(), monitors.size());
  // And the rain goes on there: the windows still take frames.
  const std::size_t from = vimb->Stderr().size();
  std::this_thread::sleep_for(1s);
  EXPECT_GE(static_cast<int>(std::regex_search(vimb->Stderr().substr(from),
                                               std::regex(R"(wl_surface@\d+\.commit\(\))"))),
            1);
  EXPECT_TRUE(vimb->Running());
}

INSTANTIATE_TEST_SUITE_P(Monitors, MutterSaverTest,
                         ::testing::Values(TMonitorsCase{"One", {{1920, 1080}}},
                                           TMonitorsCase{"Two", {{1280, 720}, {1024, 768}}}),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
