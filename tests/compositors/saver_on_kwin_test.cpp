// vimb --fullscreen natively on KDE's KWin 5.27 (headless, one output at
// scale 1.5, which KWin tells clients through wp_fractional_scale_v1): a
// layer surface over a full-screen window, crisp 12-device-pixel cells, the
// pointer hidden. Input is tested on sway (KWin's fake input loses events:
// here it only brings the pointer over the saver).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <sstream>
#include <thread>

#include "compositor_rig.h"

namespace {

using namespace std::chrono_literals;
using compositortest::TColourSurface;
using compositortest::TKWin;
using compositortest::TPicture;
using compositortest::TRgb;

// Every colour the saver paints is a green tone with less red than green and
// less blue than red, or the banner's lime; the magenta window is none.
bool PaintedBySaver(TRgb p) {
  return p.R <= p.G && p.B <= p.R + 1;
}
bool IsLit(TRgb p) {
  return p.G > 40;
}
bool IsMagenta(TRgb p) {
  return p.R > 200 && p.G < 50 && p.B > 200;
}

// Below the banner's strip (at scale 1.5, 60 device pixels high at most).
constexpr int BelowStrip = 60;

long LitBelowStrip(const TPicture& shot) {
  long lit = 0;
  for (int y = BelowStrip; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      lit += IsLit(shot.At(x, y)) ? 1 : 0;
    }
  }
  return lit;
}

// How many lit pixels lie at each place across a 12-pixel cell, below the
// banner's strip.
std::array<long, 12> LitByCellColumn(const TPicture& shot) {
  std::array<long, 12> lit{};
  for (int y = BelowStrip; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      if (IsLit(shot.At(x, y))) {
        ++lit[x % 12];
      }
    }
  }
  return lit;
}

// How many times the client's protocol log shows `text`.
int Occurrences(const std::string& log, const std::string& text) {
  int n = 0;
  for (std::size_t at = 0; (at = log.find(text, at)) != std::string::npos; at += text.size()) {
    ++n;
  }
  return n;
}

// In the client's protocol log: the pointer's enter events, and the null
// cursors it set.
int CountPointerEnters(const std::string& log) {
  int n = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    n += line.find("wl_pointer@") != std::string::npos &&
                 line.find(".enter(") != std::string::npos && line.find(" -> ") == std::string::npos
             ? 1
             : 0;
  }
  return n;
}
int CountHiddenCursors(const std::string& log) {
  int n = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    n += line.find(".set_cursor(") != std::string::npos &&
                 line.find(", nil, 0, 0)") != std::string::npos
             ? 1
             : 0;
  }
  return n;
}

TEST(KWinSaverTest, CoversTheFullScreenWindowThroughLayerShellInCrispCells) {
  TKWin kwin({.Width = 1280, .Height = 720, .Scale = 1.5});
  // A video player, full screen before the saver starts.
  const auto player = TColourSurface::FullScreen(kwin, "FF00FF");
  const TPicture before = kwin.Shot();
  ASSERT_EQ(before.Width(), 1920);
  ASSERT_GT(before.Count(IsMagenta), before.Width() * before.Height() * 9L / 10)
      << "the stand-in player is not full screen";
  const auto vimb = kwin.Start({kwin.UserCopy(VIMB_PROGRAM), "--fullscreen"}, {"WAYLAND_DEBUG=1"});
  TPicture shot = before;
  const auto until = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < until && (shot.Count([](TRgb p) {
           return !PaintedBySaver(p);
         }) != 0 || LitBelowStrip(shot) < 20000)) {
    std::this_thread::sleep_for(200ms);
    shot = kwin.Shot();
  }
  ASSERT_TRUE(vimb->Running()) << vimb->Stderr();
  EXPECT_EQ(shot.Count([](TRgb p) { return !PaintedBySaver(p); }), 0)
      << shot.Count(IsMagenta) << " pixels of the player show";
  // Drawn in device pixels: 12 x 16 cells whose last column stays black.
  // Drawn at scale 2 and shrunk, the cells would be 9 pixels wide; drawn at
  // scale 1 and enlarged, 18.
  const auto lit = LitByCellColumn(shot);
  EXPECT_EQ(lit[11], 0);
  for (int x = 1; x < 6; ++x) {
    EXPECT_GT(lit[x], 0) << "column " << x;
  }
  // The pointer brought over it is hidden: a null cursor on every enter.
  // The same point thrice, as KWin may drop a fake move; a move away would
  // end the saver.
  kwin.MovePointer({{600, 300}, {600, 300}, {600, 300}});
  ASSERT_TRUE(vimb->Running()) << vimb->Stderr().substr(0, 2000);
  const std::string log = vimb->Stderr();
  EXPECT_GE(Occurrences(log, ".get_layer_surface("), 1);
  EXPECT_EQ(Occurrences(log, ".get_toplevel("), 0);
  const int enters = Occurrences(log, "wl_pointer@") > 0 ? CountPointerEnters(log) : 0;
  EXPECT_GE(enters, 1);
  EXPECT_EQ(CountHiddenCursors(log), enters);
}

}  // namespace
