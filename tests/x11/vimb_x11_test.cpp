// The Linux program on a real X server (a private Xvfb per test): what it
// draws, read back from the server, where it draws, and how it ends.
// GoogleTest before Xlib, whose macros (None) would rename gtest's names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

#include "program.h"
#include "screen.h"
#include "tick_log.h"
#include "x_server.h"

namespace x11test {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr int CellW = 12;
constexpr int CellH = 16;
constexpr int BannerH = 30;
// Test cases show as their names (gtest would print their bytes).
template <typename TCase>
requires requires(const TCase& c) {
  std::string_view(c.Name);
}
void PrintTo(const TCase& c, std::ostream* os) {
  *os << c.Name;
}

// How soon an ending must end the program.
constexpr auto EndsWithin = 1000ms;

std::string Display(const TXServer& x) {
  return "DISPLAY=" + x.Name();
}

// A window of the test's own, white like the root, for the program to draw in.
Window MakeWindow(const TXServer& x, int left, int top, int width, int height,
                  unsigned windowClass = InputOutput) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(x.Dpy(), 0);
  const Window window = XCreateWindow(
      x.Dpy(), x.Root(), left, top, width, height, 0, windowClass == InputOnly ? 0 : CopyFromParent,
      windowClass, CopyFromParent, windowClass == InputOnly ? 0 : CWBackPixel, &attributes);
  XMapWindow(x.Dpy(), window);
  XSync(x.Dpy(), False);
  return window;
}

TShot Screen(const TXServer& x) {
  return TShot(x.Dpy(), x.Root(), 0, 0, x.Width(), x.Height());
}

// Waits until `ready` holds for the screen, or `timeout` passes.
template <typename TReady>
bool WaitFor(const TXServer& x, std::chrono::milliseconds timeout, TReady ready) {
  const auto deadline = TClock::now() + timeout;
  while (TClock::now() < deadline) {
    if (ready(Screen(x))) {
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool AnyLime(const TShot& shot, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      if (IsLime(shot.At(x, y))) {
        return true;
      }
    }
  }
  return false;
}

// ---------------------------------------------------------------- picture

class PictureTest : public ::testing::Test {
 protected:
  TXServer X{960, 600};
};

TEST_F(PictureTest, RainLitOnlyAtTheStartOfEachCellOnTheToneLine) {
  TProgram vimb({"--root"}, {Display(X)});
  std::this_thread::sleep_for(2000ms);
  const TShot shot = Screen(X);
  int lit = 0;
  for (int y = BannerH; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      const TRgb p = shot.At(x, y);
      if (!IsLit(p)) {
        continue;
      }
      ++lit;
      ASSERT_LT(x % CellW, 10) << "lit pixel at " << x << "," << y;
      ASSERT_TRUE(IsRainTone(p)) << "off the tone line at " << x << "," << y << ": " << int(p.R)
                                 << "," << int(p.G) << "," << int(p.B);
    }
  }
  EXPECT_GT(lit, 1000);
}

// Watches the rain's columns in shots of a window: which have shown a lit
// pixel of the rain's tones in any shot so far (the window's own white,
// before the program paints it, is no rain).
class TColumnWatch {
 public:
  explicit TColumnWatch(int width) : FRained(width / CellW) {}

  void Look(const TShot& shot) {
    for (int column = 0; column < static_cast<int>(FRained.size()); ++column) {
      for (int y = 0; y < shot.Height() && !FRained[column]; ++y) {
        for (int x = column * CellW; x < column * CellW + CellW && !FRained[column]; ++x) {
          FRained[column] = IsLit(shot.At(x, y)) && IsRainTone(shot.At(x, y));
        }
      }
    }
  }
  void ExpectEveryColumnRained() const {
    for (std::size_t column = 0; column < FRained.size(); ++column) {
      EXPECT_TRUE(FRained[column]) << "column " << column << " never rained";
    }
  }

 private:
  std::vector<bool> FRained;
};

// A window six rows high, for the rain's columns to be watched: a drop
// whose brightness is 0 paints black on black, and both drops of a column
// can be so, which on a tall screen keeps the column dark for seconds
// (about one column in ten thousand, so one run in twenty at 960 x 600).
// Six rows high, every drop falls the whole height within 24 ticks (1.2 s)
// and starts again with a new brightness: watched for 6 s, each drop has at
// least four falls, and a column stays dark in every shot only if both its
// drops are dark in all of them. Simulated (the engine, every tick's
// picture), one column in 17,000 stays dark over 10 ticks, one in 900,000
// over 20, none in 16 million over 25: each further 10 ticks divide the
// odds by 40 or more, so over the 120 ticks watched a run of 80 columns
// fails less often than once in 10^18.
constexpr int WatchedRows = 6;
constexpr auto WatchedFor = 6000ms;

TEST_F(PictureTest, EveryColumnRainsAndTheStripJoinsTheRainAfterFourSeconds) {
  const int height = WatchedRows * CellH;
  const Window window = MakeWindow(X, 0, 0, X.Width(), height);
  TTickLog log(X.Dpy(), window, 2 * CellH);
  TProgram vimb({"--window-id", std::to_string(window)}, {Display(X)});
  TColumnWatch columns(X.Width());
  bool limeLate = false;
  int litInStrip = 0;
  const auto start = TClock::now();
  // The strip's last step comes 4 s after the saver's clock started, which
  // was a tick before its first tick: past 4.5 s after that tick (the
  // server's time of it) the strip is gone, even with the program running
  // late, however late the program started and the test looks.
  std::optional<TClock::time_point> stripGone;
  for (;;) {
    const auto asked = TClock::now();
    if ((asked - start > WatchedFor + 500ms && stripGone && asked > *stripGone + 500ms) ||
        asked - start > 30s) {
      break;
    }
    const TShot shot(X.Dpy(), window, 0, 0, X.Width(), height);
    log.Read(0ms);
    if (!stripGone && !log.Ticks().empty()) {
      stripGone = ServerTime(log.Ticks()[0]) + 4500ms;
    }
    columns.Look(shot);
    if (stripGone && asked > *stripGone) {
      limeLate = limeLate || AnyLime(shot, 0, height);
      for (int y = 0; y < BannerH; ++y) {
        for (int x = 0; x < shot.Width(); ++x) {
          litInStrip += IsRainTone(shot.At(x, y)) && IsLit(shot.At(x, y));
        }
      }
    }
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();
  ASSERT_TRUE(stripGone) << "no tick in 30 s";
  columns.ExpectEveryColumnRained();
  EXPECT_FALSE(limeLate);
  EXPECT_GT(litInStrip, 0);
}

TEST_F(PictureTest, BannerCaptionCentredInTheTopStripAndClippedByIt) {
  TProgram vimb({"--root"}, {Display(X)});
  ASSERT_TRUE(WaitFor(X, 3000ms, [](const TShot& s) { return AnyLime(s, 0, BannerH); }));
  std::this_thread::sleep_for(300ms);
  const TShot shot = Screen(X);
  int left = shot.Width();
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      if (IsLime(shot.At(x, y))) {
        ASSERT_LT(y, BannerH) << "lime below the strip at " << x << "," << y;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_NEAR((left + right + 1) / 2.0, shot.Width() / 2.0, 4.0);
  EXPECT_GT(right - left, 300);
  // The 32-pixel caption's descenders run into the strip's last row.
  EXPECT_EQ(bottom, BannerH - 1);
  // The strip is black behind the caption: no rain on it.
  for (int y = 0; y < BannerH; ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      const TRgb p = shot.At(x, y);
      // Only the caption's greens, its antialiased edges included.
      ASSERT_TRUE(p.R == 0 && p.B == 0) << "rain on the strip at " << x << "," << y;
    }
  }
}

TEST_F(PictureTest, BannerBlinksOnTheSaversSchedule) {
  const auto start = TClock::now();
  TProgram vimb({"--root"}, {Display(X)});
  const auto ms = [&](TClock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - start).count();
  };
  // Each change of the strip's state, bracketed by what the observer knows
  // however late it looks: it came after the last read that still showed
  // the old state was asked for, and before the first read that showed the
  // new one returned. On a busy machine the brackets widen; they never
  // exclude the program's own time.
  struct TChange {
    bool Shown;
    double After;
    double Before;
  };
  std::vector<TChange> changes;
  bool shown = false;
  double lastAsked = 0;
  bool coverChecked = false;
  // Until 4.6 s after the first showing, however late that came.
  while (TClock::now() - start < 15000ms &&
         (changes.empty() || ms(TClock::now()) < changes[0].Before + 4600)) {
    const double asked = ms(TClock::now());
    const TShot strip(X.Dpy(), X.Root(), 0, 0, X.Width(), BannerH);
    const double answered = ms(TClock::now());
    const bool now = AnyLime(strip, 0, BannerH);
    if (now != shown) {
      shown = now;
      changes.push_back({now, lastAsked, answered});
    }
    lastAsked = asked;
    // Shown again at 3.2 s, the strip covers the rain drawn there while it
    // was hidden: black behind the caption, only greens.
    if (shown && changes.size() == 3 && !coverChecked && asked > changes[2].Before + 50) {
      coverChecked = true;
      for (int y = 0; y < BannerH; ++y) {
        for (int x = 0; x < strip.Width(); ++x) {
          const TRgb p = strip.At(x, y);
          ASSERT_TRUE(p.R == 0 && p.B == 0) << "rain on the strip at " << x << "," << y;
        }
      }
    }
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(coverChecked);
  ASSERT_EQ(changes.size(), 6u);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].Shown, i % 2 == 0) << "change " << i;
  }
  // Hidden 3.0 s after the strip's first showing. The program starts its
  // clock as it draws the strip, and the strip reaches the screen some time
  // later, the longer the busier the machine: the strip may show for less
  // than 3.0 s, but it never hides before 3.0 s after the process started,
  // and never shows for much longer.
  EXPECT_GT(changes[1].Before, 3000) << "hidden before 3.0 s";
  EXPECT_LT(changes[1].After - changes[0].Before, 3060) << "shown for too long";
  // Then shown at 3.2, hidden at 3.5, shown at 3.7 and hidden for good at
  // 4.0: each time between two changes, as far as the brackets tell it,
  // may be that long.
  const double steps[] = {200, 300, 200, 300};
  for (int i = 0; i < 4; ++i) {
    const double shortest = changes[i + 2].After - changes[i + 1].Before;
    const double longest = changes[i + 2].Before - changes[i + 1].After;
    EXPECT_LT(shortest, steps[i] + 60) << "step " << i << " lasted " << shortest << "-" << longest;
    EXPECT_GT(longest, steps[i] - 60) << "step " << i << " lasted " << shortest << "-" << longest;
  }
  std::printf("strip shown %.0f-%.0f ms after the process start, hidden %.0f-%.0f ms later\n",
              changes[0].After, changes[0].Before, changes[1].After - changes[0].Before,
              changes[1].Before - changes[0].After);
}

// The rain's pace on the program's side of the screen: the X server's time
// of each tick's first draw (see TTickLog), which a late test reads late but
// unchanged. The ticks come on a 50 ms clock that is never early and, after
// a stall, goes on without catching up: each tick's lateness against that
// clock started at the first tick is at least the first one's, so over 60
// ticks the least lateness among twenty ticks near the end never falls
// below the least among twenty near the start, however busy the machine
// (ticks 40 ms apart fall 600 ms behind it). Slower ticks show in the
// typical gap: a stall lengthens one gap and shortens none of the others.
TEST_F(PictureTest, RainAdvancesTwentyTimesASecond) {
  TTickLog log(X.Dpy(), X.Root(), 2 * CellH);
  TProgram vimb({"--root"}, {Display(X)});
  constexpr std::size_t First = 5;
  constexpr std::size_t Apart = 60;
  constexpr std::size_t Among = 20;
  ASSERT_TRUE(log.WaitForTicks(First + Apart + Among, 40s))
      << log.Ticks().size() << " ticks seen; " << vimb.Stderr();
  const std::vector<std::uint32_t>& ticks = log.Ticks();
  const auto sinceFirst = [&](std::size_t k) {
    return static_cast<double>(static_cast<std::int32_t>(ticks[k] - ticks[0]));
  };
  const auto leastLateness = [&](std::size_t from) {
    double least = 1e9;
    for (std::size_t k = from; k < from + Among; ++k) {
      least = std::min(least, sinceFirst(k) - 50.0 * static_cast<double>(k));
    }
    return least;
  };
  const double early = leastLateness(First);
  const double late = leastLateness(First + Apart);
  EXPECT_GT(late - early, -100) << "ticks came faster than 20 a second";
  std::vector<double> gaps;
  for (std::size_t k = 1; k < ticks.size(); ++k) {
    gaps.push_back(sinceFirst(k) - sinceFirst(k - 1));
  }
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  EXPECT_NEAR(gaps[gaps.size() / 2], 50, 8);
  std::printf(
      "least lateness %.0f ms near the start, %.0f ms %zu ticks later; typical gap %.0f ms\n",
      early, late, Apart, gaps[gaps.size() / 2]);
}

// After a stall (the machine suspended, the process stopped) the rain goes on
// at its pace: the ticks it missed are not made up in a burst. Stopped for a
// second, it draws one tick at once on resuming and the next 50 ms later,
// so on the server's clock at most two ticks come within 100 ms of the
// resume, however late the test reads them; catching up would draw twenty.
TEST(PaceTest, AfterAStallTheRainGoesOnWithoutCatchingUp) {
  TXServer x(480, 960);
  TTickLog log(x.Dpy(), x.Root(), 2 * CellH);
  TProgram vimb({"--root"}, {Display(x)});
  ASSERT_TRUE(log.WaitForTicks(10, 30s)) << vimb.Stderr();
  vimb.Signal(SIGSTOP);
  std::this_thread::sleep_for(1000ms);
  // Every report of what it drew before it stopped.
  XSync(x.Dpy(), False);
  log.Read(0ms);
  const std::size_t before = log.Ticks().size();
  const std::uint32_t resumed = ServerMs(TClock::now());
  vimb.Signal(SIGCONT);
  ASSERT_TRUE(log.WaitForTicks(before + 5, 30s)) << "the rain did not go on";
  int soon = 0;
  for (std::size_t k = before; k < log.Ticks().size(); ++k) {
    const std::int32_t after = static_cast<std::int32_t>(log.Ticks()[k] - resumed);
    ASSERT_GE(after, 0) << "tick " << k << " drawn before the resume";
    soon += after < 100;
  }
  EXPECT_LE(soon, 2) << soon << " ticks within 100 ms of the resume";
}

// ---------------------------------------------------------------- glyphs

// The shape of the digit in one cell: its pixels above half the cell's
// brightest green, so a digit looks the same in every tone.
using TShape = std::vector<bool>;

std::vector<TShape> BrightCellShapes(const TShot& shot) {
  std::vector<TShape> shapes;
  for (int top = BannerH + 2 * CellH; top + CellH <= shot.Height(); top += CellH) {
    for (int left = 0; left + CellW <= shot.Width(); left += CellW) {
      int brightest = 0;
      for (int y = top; y < top + CellH; ++y) {
        for (int x = left; x < left + CellW; ++x) {
          brightest = std::max<int>(brightest, shot.At(x, y).G);
        }
      }
      if (brightest < 150) {
        continue;
      }
      TShape shape;
      for (int y = top; y < top + CellH; ++y) {
        for (int x = left; x < left + CellW; ++x) {
          shape.push_back(shot.At(x, y).G * 2 > brightest);
        }
      }
      shapes.push_back(std::move(shape));
    }
  }
  return shapes;
}

int Distance(const TShape& a, const TShape& b) {
  int d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    d += a[i] != b[i];
  }
  return d;
}

struct TGlyphCase {
  const char* Name;
  std::vector<std::string> Args;
  int Digits;
};

class GlyphTest : public ::testing::TestWithParam<TGlyphCase> {
 protected:
  TXServer X{960, 600};
};

TEST_P(GlyphTest, ShowsEachDigitOfItsSetAndNoOther) {
  TProgram vimb(GetParam().Args, {Display(X)});
  std::this_thread::sleep_for(1000ms);
  // Groups of near-equal shapes (a pixel or two of rounding apart), counted
  // over a few seconds of the rain.
  std::vector<std::pair<TShape, int>> groups;
  for (int i = 0; i < 12; ++i) {
    for (const TShape& shape : BrightCellShapes(Screen(X))) {
      auto group = std::find_if(groups.begin(), groups.end(),
                                [&](const auto& g) { return Distance(g.first, shape) <= 3; });
      if (group == groups.end()) {
        groups.emplace_back(shape, 1);
      } else {
        ++group->second;
      }
    }
    std::this_thread::sleep_for(250ms);
  }
  const auto common =
      std::count_if(groups.begin(), groups.end(), [](const auto& g) { return g.second >= 3; });
  EXPECT_EQ(common, GetParam().Digits);
}

INSTANTIATE_TEST_SUITE_P(Sets, GlyphTest,
                         ::testing::Values(TGlyphCase{"Bits", {"--root"}, 2},
                                           TGlyphCase{"BitsNamed", {"--root", "--bits"}, 2},
                                           TGlyphCase{"Integers", {"--root", "--integers"}, 10}),
                         [](const auto& info) { return info.param.Name; });

// ---------------------------------------------------------------- targets

// Where the rain must show: inside, nothing left white and some rain; outside, all white.
void ExpectDrawnOnlyIn(const TShot& shot, int left, int top, int right, int bottom) {
  int lit = 0;
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      const TRgb p = shot.At(x, y);
      if (x >= left && x < right && y >= top && y < bottom) {
        ASSERT_FALSE(IsWhite(p)) << "not drawn at " << x << "," << y;
        lit += IsLit(p);
      } else {
        ASSERT_TRUE(IsWhite(p)) << "drawn outside at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(lit, 100);
}

enum class TNaming { Root, VirtualRoot, Decimal, Hex, Variable, VariableWithRoot };

struct TTargetCase {
  const char* Name;
  TNaming Naming;
};

class TargetTest : public ::testing::TestWithParam<TTargetCase> {
 protected:
  TXServer X{640, 480};
};

TEST_P(TargetTest, DrawsIntoTheNamedWindowAndNowhereElse) {
  // On the root, the whole screen; otherwise a window of the test's.
  const bool root = GetParam().Naming == TNaming::Root;
  const Window window = root ? X.Root() : MakeWindow(X, 100, 80, 300, 200);
  std::vector<std::string> args;
  std::vector<std::string> environment{Display(X), "XSCREENSAVER_WINDOW"};
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", window);
  switch (GetParam().Naming) {
    case TNaming::Root:
      args = {"--root"};
      break;
    case TNaming::VirtualRoot: {
      const Atom vroot = XInternAtom(X.Dpy(), "__SWM_VROOT", False);
      XChangeProperty(X.Dpy(), window, vroot, XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&window), 1);
      XSync(X.Dpy(), False);
      args = {"--root"};
      break;
    }
    case TNaming::Decimal:
      args = {"--window-id", std::to_string(window)};
      break;
    case TNaming::Hex:
      args = {"--window-id", hex};
      break;
    case TNaming::Variable:
      environment.push_back(std::string("XSCREENSAVER_WINDOW=") + hex);
      break;
    case TNaming::VariableWithRoot:
      args = {"--root"};
      environment.push_back("XSCREENSAVER_WINDOW=" + std::to_string(window));
      break;
  }
  TProgram vimb(args, environment);
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();
  if (root) {
    ExpectDrawnOnlyIn(Screen(X), 0, 0, X.Width(), X.Height());
  } else {
    ExpectDrawnOnlyIn(Screen(X), 100, 80, 400, 280);
  }
}

INSTANTIATE_TEST_SUITE_P(Namings, TargetTest,
                         ::testing::Values(TTargetCase{"Root", TNaming::Root},
                                           TTargetCase{"VirtualRoot", TNaming::VirtualRoot},
                                           TTargetCase{"WindowIdDecimal", TNaming::Decimal},
                                           TTargetCase{"WindowIdHex", TNaming::Hex},
                                           TTargetCase{"Variable", TNaming::Variable},
                                           TTargetCase{"VariableWithRoot",
                                                       TNaming::VariableWithRoot}),
                         [](const auto& info) { return info.param.Name; });

// Grown from three rows to six (a window six rows high, for the odds given
// above), the rain covers the new width: every column rains.
TEST(ResizeTest, ANewSizeRainsAllOver) {
  TXServer x(640, 480);
  const int height = WatchedRows * CellH;
  const Window window = MakeWindow(x, 0, 0, 240, 3 * CellH);
  TProgram vimb({"--window-id", std::to_string(window)}, {Display(x)});
  std::this_thread::sleep_for(1000ms);
  XResizeWindow(x.Dpy(), window, 600, height);
  XSync(x.Dpy(), False);
  TColumnWatch columns(600);
  const auto start = TClock::now();
  while (TClock::now() - start < WatchedFor) {
    columns.Look(TShot(x.Dpy(), window, 0, 0, 600, height));
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();
  ExpectDrawnOnlyIn(Screen(x), 0, 0, 600, height);
  columns.ExpectEveryColumnRained();
}

// A part of the window covered by another one and uncovered again comes back
// black, not in the window's own (white) background.
TEST(ExposeTest, AnUncoveredPartIsPaintedBlackAgain) {
  TXServer x(640, 480);
  const Window window = MakeWindow(x, 100, 80, 300, 200);
  TProgram vimb({"--window-id", std::to_string(window)}, {Display(x)});
  std::this_thread::sleep_for(1000ms);
  const Window cover = MakeWindow(x, 150, 120, 200, 120);
  std::this_thread::sleep_for(200ms);
  XDestroyWindow(x.Dpy(), cover);
  XSync(x.Dpy(), False);
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();
  ExpectDrawnOnlyIn(Screen(x), 100, 80, 400, 280);
}

// ---------------------------------------------------------------- endings

TEST(DestroyTest, TheWindowsEndEndsItWithStatusZero) {
  TXServer x(320, 240);
  const Window window = MakeWindow(x, 0, 0, 200, 150);
  TProgram vimb({"--window-id", std::to_string(window)}, {Display(x)});
  std::this_thread::sleep_for(700ms);
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();
  XDestroyWindow(x.Dpy(), window);
  XSync(x.Dpy(), False);
  const auto end = vimb.WaitEnd(EndsWithin);
  ASSERT_TRUE(end) << "still running";
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
  EXPECT_EQ(vimb.Stderr(), "");
}

// The program's own window, found by its title once shown.
Window FindOwnWindow(const TXServer& x) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(x.Dpy(), x.Root(), &root, &parent, &children, &count);
    Window found = 0;
    for (unsigned i = 0; i < count; ++i) {
      char* name = nullptr;
      if (XFetchName(x.Dpy(), children[i], &name) && name != nullptr) {
        XWindowAttributes attributes;
        // Shown, so that it can take the keyboard focus.
        if (std::string(name) == "Tazel's Morvix" &&
            XGetWindowAttributes(x.Dpy(), children[i], &attributes) &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
        XFree(name);
      }
    }
    if (children != nullptr) {
      XFree(children);
    }
    if (found != 0) {
      return found;
    }
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

struct TOwnEndCase {
  const char* Name;
  const char* Key;  // for xdotool; null: the close button
};

class OwnWindowTest : public ::testing::TestWithParam<TOwnEndCase> {};

TEST_P(OwnWindowTest, EndsOnItsKeysAndCloseButtonWithStatusZero) {
  TXServer x(800, 600);
  TProgram vimb({}, {Display(x), "XSCREENSAVER_WINDOW"});
  const Window window = FindOwnWindow(x);
  ASSERT_NE(window, 0u) << vimb.Stderr();
  XWindowAttributes attributes;
  XGetWindowAttributes(x.Dpy(), window, &attributes);
  EXPECT_GE(attributes.width, 320);
  EXPECT_GE(attributes.height, 240);
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(vimb.Running());
  if (GetParam().Key != nullptr) {
    // Through the server's input path, as a keyboard would.
    XSetInputFocus(x.Dpy(), window, RevertToParent, CurrentTime);
    XSync(x.Dpy(), False);
    const std::string command = "DISPLAY=" + x.Name() + " xdotool key " + GetParam().Key;
    ASSERT_EQ(std::system(command.c_str()), 0);
  } else {
    // A window manager's close button asks only a window that lists the protocol.
    const Atom deleteWindow = XInternAtom(x.Dpy(), "WM_DELETE_WINDOW", False);
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_NE(XGetWMProtocols(x.Dpy(), window, &protocols, &count), 0);
    const bool listed = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
    XFree(protocols);
    ASSERT_TRUE(listed) << "WM_DELETE_WINDOW is not in WM_PROTOCOLS";
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x.Dpy(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x.Dpy(), "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.Dpy(), window, False, NoEventMask, &close);
    XSync(x.Dpy(), False);
  }
  const auto end = vimb.WaitEnd(EndsWithin);
  ASSERT_TRUE(end) << "still running";
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, OwnWindowTest,
                         ::testing::Values(TOwnEndCase{"q", "q"}, TOwnEndCase{"Q", "Q"},
                                           TOwnEndCase{"Escape", "Escape"},
                                           TOwnEndCase{"CloseButton", nullptr}),
                         [](const auto& info) { return info.param.Name; });

TEST(OwnWindowTest, OtherKeysDoNotEndIt) {
  TXServer x(800, 600);
  TProgram vimb({}, {Display(x), "XSCREENSAVER_WINDOW"});
  const Window window = FindOwnWindow(x);
  ASSERT_NE(window, 0u) << vimb.Stderr();
  XSetInputFocus(x.Dpy(), window, RevertToParent, CurrentTime);
  XSync(x.Dpy(), False);
  const std::string command = "DISPLAY=" + x.Name() + " xdotool key a space Return";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_FALSE(vimb.WaitEnd(500ms));
}

// ---------------------------------------------------------------- bad input

struct TBadInputCase {
  const char* Name;
  std::vector<std::string> Args;
  std::vector<std::string> Environment;  // beside the display's
  int ExitCode;
  const char* Stdout;  // how stdout starts
  const char* Stderr;  // how stderr starts
};

class BadInputTest : public ::testing::TestWithParam<TBadInputCase> {};

TEST_P(BadInputTest, SaysSoOnOneLineWithItsStatus) {
  TXServer x(320, 240);
  const TBadInputCase& c = GetParam();
  std::vector<std::string> args = c.Args;
  if (!args.empty() && args.back() == "INPUT-ONLY") {
    args.back() = std::to_string(MakeWindow(x, 0, 0, 100, 100, InputOnly));
  }
  std::vector<std::string> environment{Display(x), "XSCREENSAVER_WINDOW"};
  environment.insert(environment.end(), c.Environment.begin(), c.Environment.end());
  TProgram vimb(args, environment);
  const auto end = vimb.WaitEnd(5000ms);
  ASSERT_TRUE(end) << "still running";
  ASSERT_TRUE(end->Exited) << "killed by signal " << end->Code;
  EXPECT_EQ(end->Code, c.ExitCode);
  EXPECT_TRUE(vimb.Stdout().starts_with(c.Stdout)) << vimb.Stdout();
  const std::string err = vimb.Stderr();
  EXPECT_TRUE(err.starts_with(c.Stderr)) << err;
  if (c.ExitCode == 1) {
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    ::testing::Values(
        TBadInputCase{"Help", {"--help"}, {}, 0, "usage: vimb", ""},
        TBadInputCase{
            "UnknownOption", {"--fast"}, {}, 2, "", "vimb: unknown option '--fast'\nusage: vimb"},
        TBadInputCase{"MissingValue",
                      {"--window-id"},
                      {},
                      2,
                      "",
                      "vimb: option '--window-id' needs a value\nusage"},
        TBadInputCase{"MalformedId",
                      {"--window-id", "12x"},
                      {},
                      1,
                      "",
                      "vimb: --window-id is not a window id: '12x'"},
        TBadInputCase{"MalformedVariable",
                      {"--root"},
                      {"XSCREENSAVER_WINDOW=0xZZ"},
                      1,
                      "",
                      "vimb: XSCREENSAVER_WINDOW is not a window id: '0xZZ'"},
        TBadInputCase{"NoSuchWindow",
                      {"--window-id", "0x1fffff0"},
                      {},
                      1,
                      "",
                      "vimb: no window 0x1fffff0 on the display"},
        TBadInputCase{"WindowWithoutPixels",
                      {"--window-id", "INPUT-ONLY"},
                      {},
                      1,
                      "",
                      "vimb: X error: BadMatch"},
        TBadInputCase{"NoDisplay",
                      {"--root"},
                      {"DISPLAY=:4095"},
                      1,
                      "",
                      "vimb: cannot open the X display ':4095'"},
        // --display wins over DISPLAY, which names a working display here.
        TBadInputCase{"DisplayOption",
                      {"--root", "--display", ":4094"},
                      {},
                      1,
                      "",
                      "vimb: cannot open the X display ':4094'"},
        TBadInputCase{
            "NoDisplayAtAll", {"--root"}, {"DISPLAY"}, 1, "", "vimb: DISPLAY is not set\n"},
        TBadInputCase{
            "EmptyDisplay", {"--root"}, {"DISPLAY="}, 1, "", "vimb: DISPLAY is not set\n"}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace x11test
