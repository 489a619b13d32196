// vimb --fullscreen natively on a compositor without the layer shell
// (headless weston): a full-screen xdg-shell toplevel covers the output.
#include <gtest/gtest.h>

#include <thread>

#include "desktop.h"
#include "program.h"
#include "screen.h"

namespace {

using namespace std::chrono_literals;

TEST(WestonSaverTest, CoversTheOutputThroughXdgShell) {
  x11test::TWeston weston(1280, 720);
  std::vector<std::string> environment = weston.WaylandEnvironment();
  environment.push_back("DISPLAY");
  x11test::TProgram vimb({"--fullscreen"}, environment);
  // Nothing of weston's own, and rain: the first frame is black, the
  // rain comes with the ticks after it.
  long foreign = -1;
  long lit = 0;
  for (int attempt = 0; attempt < 30 && (foreign != 0 || lit <= 1000); ++attempt) {
    std::this_thread::sleep_for(200ms);
    const x11test::TShot shot = weston.Screenshot();
    foreign = 0;
    lit = 0;
    for (int y = 0; y < shot.Height(); ++y) {
      for (int x = 0; x < shot.Width(); ++x) {
        const x11test::TRgb p = shot.At(x, y);
        foreign += p.R <= p.G && p.B <= p.R + 1 ? 0 : 1;
        lit += x11test::IsLit(p) ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(foreign, 0);
  EXPECT_GT(lit, 1000);
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();
  EXPECT_EQ(vimb.Stderr(), "");
}

}  // namespace
