// vimb --fullscreen on a real wlroots compositor, natively: headless sway
// with two outputs side by side, the right one at scale 2. Every output
// covered with 12 x 16 device-pixel cells, the banner for the first four
// seconds, the saver's input rules in the layout's coordinates, outputs
// that come while it runs, one saver at a time, and the ending signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include "compositor_rig.h"
#include "report_socket.h"
#include "sway_rig.h"

namespace {

using namespace std::chrono_literals;
using swaytest::TPicture;
using swaytest::TRgb;
using swaytest::TSway;
using swaytest::TSwayOptions;

// Every colour the saver paints is a green tone with less red than green and
// less blue than red, or the banner's lime; sway's magenta background is none.
bool PaintedBySaver(TRgb p) {
  return p.R <= p.G && p.B <= p.R + 1;
}
bool IsLime(TRgb p) {
  return p.G > 100 && p.R == 0 && p.B == 0;
}
bool IsLit(TRgb p) {
  return p.G > 40;
}

// Left: 1920 x 1080 at scale 1; right of it: 1280 x 720 device pixels at
// scale 2, 640 x 360 in the layout.
struct TTwoOutputs {
  TTwoOutputs() : Sway({.Outputs = 2, .XWayland = false}) {
    Sway.Msg("output HEADLESS-1 resolution 1920x1080 position 0 0");
    Sway.Msg("output HEADLESS-2 resolution 1280x720 position 1920 0 scale 2");
    Program = Sway.UserCopy(VIMB_PROGRAM);
  }
  // `moreArgs` follow --fullscreen.
  std::unique_ptr<swaytest::TUserProcess> Start(const std::vector<std::string>& environment = {},
                                                const std::vector<std::string>& moreArgs = {}) {
    std::vector<std::string> argv{Program, "--fullscreen"};
    argv.insert(argv.end(), moreArgs.begin(), moreArgs.end());
    return Sway.Start(argv, environment);
  }
  // Waits until no pixel of `output` shows the background and the rain
  // shows (the first frame is black; the rain comes with the ticks after it).
  TPicture Covered(const std::string& output) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      TPicture shot = Sway.Shot(output);
      if ((shot.Count([](TRgb p) { return !PaintedBySaver(p); }) == 0 &&
           shot.Count(IsLit) > 1000) ||
          std::chrono::steady_clock::now() > until) {
        return shot;
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  TSway Sway;
  std::string Program;
};

// How many lit pixels lie at each place across a 12-pixel cell, below the strip.
std::array<long, 12> LitByCellColumn(const TPicture& shot) {
  std::array<long, 12> lit{};
  for (int y = 40; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      if (IsLit(shot.At(x, y))) {
        ++lit[x % 12];
      }
    }
  }
  return lit;
}

// Where the banner's lime stands across an output's top strip: the middle
// between its first and last column, or -1 when there is none.
double LimeMiddle(const TPicture& shot) {
  int first = shot.Width();
  int last = -1;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      if (IsLime(shot.At(x, y))) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return last < 0 ? -1 : (first + last) / 2.0;
}

TEST(SwaySaverTest, CoversEveryOutputInCellsOfTwelveDevicePixelsWithTheBannerFirst) {
  TTwoOutputs rig;
  const auto started = std::chrono::steady_clock::now();
  const auto vimb = rig.Start();
  std::map<std::string, TPicture> covered;
  // When the left output's shot, the one the banner stands on, was taken.
  std::chrono::steady_clock::time_point firstShown;
  for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
    const TPicture shot = rig.Covered(output);
    if (covered.empty()) {
      firstShown = std::chrono::steady_clock::now();
    }
    covered.emplace(output, shot);
    SCOPED_TRACE(output);
    EXPECT_EQ(shot.Count([](TRgb p) { return !PaintedBySaver(p); }), 0);
    // Every drawn cell holds its glyph in its left part: the last column of
    // each cell stays black on both outputs. Drawn at half size and
    // enlarged, the scale-2 output's cells would be 24 pixels wide.
    const auto lit = LitByCellColumn(shot);
    EXPECT_EQ(lit[11], 0);
    for (int x = 1; x < 6; ++x) {
      EXPECT_GT(lit[x], 0) << "column " << x;
    }
  }
  // The saver's clock starts after the process did, so a picture read back
  // within 3 s of the process's start shows the banner however slowly the
  // saver came up. It stands centred on the layout (2560 wide: 1920 and
  // 640), so at 1280 on the left output; the right output shows its black
  // strip.
  if (firstShown - started >= 3000ms) {
    GTEST_SKIP() << "the saver took " << (firstShown - started) / 1ms
                 << " ms to show: too late to see its banner's first seconds";
  }
  const TPicture& left = covered.at("HEADLESS-1");
  EXPECT_GT(left.Count([](TRgb p) { return IsLime(p); }), 200);
  EXPECT_NEAR(LimeMiddle(left), 1280, 4);
  EXPECT_EQ(covered.at("HEADLESS-2").Count([](TRgb p) { return IsLime(p); }), 0);
  // The rain goes on on both: each frame the compositor shows changes.
  for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
    const TPicture before = rig.Sway.Shot(output);
    std::this_thread::sleep_for(300ms);
    const TPicture after = rig.Sway.Shot(output);
    long changed = 0;
    for (int y = 40; y < before.Height(); ++y) {
      for (int x = 0; x < before.Width(); ++x) {
        changed += before.At(x, y) == after.At(x, y) ? 0 : 1;
      }
    }
    EXPECT_GT(changed, 1000) << output;
  }
  // Its clock started before the pictures above showed it: 4.5 s later the
  // banner is gone for good.
  std::this_thread::sleep_until(firstShown + 4500ms);
  EXPECT_EQ(rig.Sway.Shot("HEADLESS-1").Count([](TRgb p) { return IsLime(p); }), 0);
  EXPECT_TRUE(vimb->Running());
}

// Another program's surface on the left output before the saver starts: a
// video player's full-screen window, or a panel that reserves the top edge
// (an exclusive zone, as swaybar and waybar do). The saver covers it all.
struct TOtherSurfaceCase {
  const char* Name;
  bool Panel;
};

void PrintTo(const TOtherSurfaceCase& c, std::ostream* os) {
  *os << c.Name;
}

class SwayCoverTest : public ::testing::TestWithParam<TOtherSurfaceCase> {};

TEST_P(SwayCoverTest, AnotherProgramsSurfaceStaysUnderTheSaver) {
  TTwoOutputs rig;
  // Blue: neither sway's background nor anything the saver paints.
  const auto isBlue = [](TRgb p) { return p.B > 200 && p.R < 50 && p.G < 50; };
  constexpr int PanelHeight = 40;
  const auto other = GetParam().Panel
                         ? compositortest::TColourSurface::Panel(rig.Sway, "0000FF", PanelHeight)
                         : compositortest::TColourSurface::FullScreen(rig.Sway, "0000FF");
  const TPicture before = rig.Sway.Shot("HEADLESS-1");
  const long expected = GetParam().Panel ? 1920L * PanelHeight : 1920L * 1080;
  ASSERT_EQ(before.Count(isBlue), expected) << "the other surface does not show as it should";
  const auto vimb = rig.Start();
  const TPicture shot = rig.Covered("HEADLESS-1");
  EXPECT_EQ(shot.Count(isBlue), 0);
  EXPECT_EQ(shot.Count([](TRgb p) { return !PaintedBySaver(p); }), 0);
  // The strip stands at the output's top, not below the panel.
  long limeAtTop = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      limeAtTop += IsLime(shot.At(x, y)) ? 1 : 0;
    }
  }
  EXPECT_GT(limeAtTop, 200);
  EXPECT_TRUE(vimb->Running());
}

INSTANTIATE_TEST_SUITE_P(Others, SwayCoverTest,
                         ::testing::Values(TOtherSurfaceCase{"FullScreenWindow", false},
                                           TOtherSurfaceCase{"Panel", true}),
                         [](const auto& info) { return info.param.Name; });

TEST(SwaySaverTest, TheBannerStandsUnderTheLayoutsMiddleOnAScaledOutputToo) {
  TSway sway({.Outputs = 2, .XWayland = false});
  // 1280 x 720 in the layout at scale 2, then 640 x 480: the layout's
  // middle, x 960, falls on the scaled output, at its device pixel 1920.
  sway.Msg("output HEADLESS-1 resolution 2560x1440 position 0 0 scale 2");
  sway.Msg("output HEADLESS-2 resolution 640x480 position 1280 0");
  const auto started = std::chrono::steady_clock::now();
  const auto vimb = sway.Start({sway.UserCopy(VIMB_PROGRAM), "--fullscreen"});
  // The first shot that shows the saver, if it comes within 3 s of the
  // start, while the banner shows however late the saver came up.
  std::optional<TPicture> left;
  while (!left && std::chrono::steady_clock::now() - started < 3000ms) {
    TPicture shot = sway.Shot("HEADLESS-1");
    if (shot.Count([](TRgb p) { return !PaintedBySaver(p); }) == 0 &&
        std::chrono::steady_clock::now() - started < 3000ms) {
      left = std::move(shot);
    }
  }
  if (!left) {
    GTEST_SKIP() << "the saver took 3 s to show: too late to see its banner";
  }
  EXPECT_NEAR(LimeMiddle(*left), 1920, 4);
  EXPECT_EQ(LimeMiddle(sway.Shot("HEADLESS-2")), -1);
  EXPECT_TRUE(vimb->Running());
}

// sway 1.7 offers no fractional-scale protocol and tells a 1.5 output as
// scale 2: the saver works the scale out from the output's mode and its
// logical size and draws in device pixels, so its cells are 12 device
// pixels wide there too, crisp, not 9 pixels of a picture shrunk from 2.
TEST(SwaySaverTest, AtScaleOneAndAHalfTheCellsAreTwelveDevicePixelsWide) {
  TSway sway({.Outputs = 1, .XWayland = false});
  sway.Msg("output HEADLESS-1 resolution 1920x1080 position 0 0 scale 1.5");
  const auto vimb = sway.Start({sway.UserCopy(VIMB_PROGRAM), "--fullscreen"});
  const auto until = std::chrono::steady_clock::now() + 10s;
  TPicture shot = sway.Shot("HEADLESS-1");
  while (shot.Count(IsLit) < 1000 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(200ms);
    shot = sway.Shot("HEADLESS-1");
  }
  ASSERT_EQ(shot.Width(), 1920);
  EXPECT_EQ(shot.Count([](TRgb p) { return !PaintedBySaver(p); }), 0);
  const auto lit = LitByCellColumn(shot);
  EXPECT_EQ(lit[11], 0);
  for (int x = 1; x < 6; ++x) {
    EXPECT_GT(lit[x], 0) << "column " << x;
  }
  EXPECT_TRUE(vimb->Running());
}

// An output turned a quarter: its mode and its logical size are no longer
// the same shape, so its scale is not worked out from them; at a whole
// scale the cells stay crisp, at 1.5 the saver draws at 2 and the
// compositor shrinks it, and either way every pixel is the saver's.
struct TTurnedCase {
  const char* Name;
  const char* Scale;
  bool Crisp;
};

void PrintTo(const TTurnedCase& c, std::ostream* os) {
  *os << c.Name;
}

class SwayTurnedOutputTest : public ::testing::TestWithParam<TTurnedCase> {};

TEST_P(SwayTurnedOutputTest, ATurnedOutputIsCoveredWhole) {
  TSway sway({.Outputs = 1, .XWayland = false});
  sway.Msg(std::string("output HEADLESS-1 resolution 1920x1080 position 0 0 transform 90 scale ") +
           GetParam().Scale);
  const auto vimb = sway.Start({sway.UserCopy(VIMB_PROGRAM), "--fullscreen"});
  const auto until = std::chrono::steady_clock::now() + 10s;
  TPicture shot = sway.Shot("HEADLESS-1");
  while ((shot.Count(IsLit) < 1000 || shot.Count([](TRgb p) { return !PaintedBySaver(p); }) > 0) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(200ms);
    shot = sway.Shot("HEADLESS-1");
  }
  EXPECT_EQ(shot.Count([](TRgb p) { return !PaintedBySaver(p); }), 0);
  EXPECT_GT(shot.Count(IsLit), 1000);
  if (GetParam().Crisp) {
    EXPECT_EQ(LitByCellColumn(shot)[11], 0) << "cells 12 pixels wide, their last column dark";
  }
  EXPECT_TRUE(vimb->Running());
}

INSTANTIATE_TEST_SUITE_P(Turned, SwayTurnedOutputTest,
                         ::testing::Values(TTurnedCase{"AtScaleOne", "1", true},
                                           TTurnedCase{"AtScaleOneAndAHalf", "1.5", false}),
                         [](const auto& info) { return info.param.Name; });

TEST(SwaySaverTest, WithFpsTheReadingStandsBottomLeftOfThePicture) {
  TTwoOutputs rig;
  const auto vimb = rig.Sway.Start({rig.Program, "--fullscreen", "--fps"});
  rig.Covered("HEADLESS-1");
  std::this_thread::sleep_for(1500ms);
  // Yellow has no blue; every rain tone above the darkest has some.
  const auto yellow = [](TRgb p) { return p.R > 100 && p.G > 100 && p.B == 0; };
  const TPicture left = rig.Sway.Shot("HEADLESS-1");
  long corner = 0;
  for (int y = left.Height() - 60; y < left.Height(); ++y) {
    for (int x = 0; x < 200; ++x) {
      corner += yellow(left.At(x, y)) ? 1 : 0;
    }
  }
  EXPECT_GT(corner, 50);
  EXPECT_EQ(left.Count(yellow), corner);
  EXPECT_EQ(rig.Sway.Shot("HEADLESS-2").Count(yellow), 0);
  EXPECT_TRUE(vimb->Running());
}

enum class TInput { Key, LeftButton, RightButton, Wheel };

struct TInputCase {
  const char* Name;
  TInput Input;
};

void PrintTo(const TInputCase& c, std::ostream* os) {
  *os << c.Name;
}

class SwayInputTest : public ::testing::TestWithParam<TInputCase> {};

TEST_P(SwayInputTest, EndsTheSaverWithStatusZero) {
  TTwoOutputs rig;
  swaytest::TVirtualPointer pointer(rig.Sway);
  pointer.MoveTo(600, 400);
  const auto vimb = rig.Start();
  rig.Covered("HEADLESS-1");
  ASSERT_TRUE(vimb->Running());
  switch (GetParam().Input) {
    case TInput::Key:
      rig.Sway.Type({"a"});
      // A surface that has just been given the keyboard can miss one press.
      if (!vimb->WaitEnd(1s)) {
        rig.Sway.Type({"a"});
      }
      break;
    case TInput::LeftButton:
      pointer.Click(swaytest::ButtonLeft);
      break;
    case TInput::RightButton:
      pointer.Click(swaytest::ButtonRight);
      break;
    case TInput::Wheel:
      pointer.Wheel(1);
      break;
  }
  const auto end = vimb->WaitEnd(3s);
  ASSERT_TRUE(end.has_value()) << vimb->Stderr();
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0) << vimb->Stderr();
}

INSTANTIATE_TEST_SUITE_P(Inputs, SwayInputTest,
                         ::testing::Values(TInputCase{"Key", TInput::Key},
                                           TInputCase{"LeftButton", TInput::LeftButton},
                                           TInputCase{"RightButton", TInput::RightButton},
                                           TInputCase{"Wheel", TInput::Wheel}),
                         [](const auto& info) { return info.param.Name; });

TEST(SwayPointerTest, TenLayoutPixelsAcrossTheOutputsBorderKeepItTheEleventhEndsIt) {
  TTwoOutputs rig;
  swaytest::TVirtualPointer pointer(rig.Sway);
  pointer.MoveTo(1915, 200);
  const auto vimb = rig.Start({"WAYLAND_DEBUG=1"});
  rig.Covered("HEADLESS-1");
  rig.Covered("HEADLESS-2");
  // Onto the scale-2 output: 10 pixels in the layout, 20 device pixels there.
  pointer.MoveTo(1925, 210);
  EXPECT_FALSE(vimb->WaitEnd(700ms).has_value());
  pointer.MoveTo(1926, 210);
  const auto end = vimb->WaitEnd(3s);
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
  // The pointer is hidden over every surface it entered: the left output's
  // and the right one's.
  const std::string log = vimb->Stderr();
  std::size_t enters = 0;
  std::size_t hidden = 0;
  for (std::size_t at = 0; (at = log.find("wl_pointer@", at)) != std::string::npos; ++at) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end - at);
    enters += line.find(".enter(") != std::string::npos ? 1 : 0;
    hidden += line.find(".set_cursor(") != std::string::npos &&
                      line.find(", nil, 0, 0)") != std::string::npos
                  ? 1
                  : 0;
  }
  EXPECT_GE(enters, 2u);
  EXPECT_EQ(hidden, enters);
}

// As vimb --idle starts it: each key and movement that reaches the saver is
// reported on the socket the service gave, whether or not it ends the saver;
// its surfaces coming under the pointer are not input.
enum class TReported { TwoPixels, ElevenPixels, Key };

struct TReportCase {
  const char* Name;
  TReported Input;
  bool Ends;
};

void PrintTo(const TReportCase& c, std::ostream* os) {
  *os << c.Name;
}

class SwayReportTest : public ::testing::TestWithParam<TReportCase> {};

TEST_P(SwayReportTest, InputThatReachesTheSaverIsReportedWhetherOrNotItEndsIt) {
  const TReportCase& c = GetParam();
  TTwoOutputs rig;
  swaytest::TVirtualPointer pointer(rig.Sway);
  pointer.MoveTo(600, 400);
  testprocess::TReportSocket report;
  const auto vimb = rig.Start({}, {"--input-report-fd", report.SaverFd()});
  report.SaverStarted();
  rig.Covered("HEADLESS-1");
  rig.Covered("HEADLESS-2");
  ASSERT_TRUE(vimb->Running()) << vimb->Stderr();
  EXPECT_EQ(report.Await(1000ms), "") << "reported with nobody touching anything";
  switch (c.Input) {
    case TReported::TwoPixels:
      pointer.MoveBy(2, 0);
      break;
    case TReported::ElevenPixels:
      pointer.MoveBy(11, 0);
      break;
    case TReported::Key:
      rig.Sway.Type({"a"});
      break;
  }
  std::string bytes = report.Await(5000ms);
  if (c.Input == TReported::Key && bytes.empty()) {
    // A surface that has just been given the keyboard can miss one press.
    rig.Sway.Type({"a"});
    bytes = report.Await(5000ms);
  }
  EXPECT_FALSE(bytes.empty()) << "nothing reported";
  EXPECT_EQ(bytes.find_first_not_of('i'), std::string::npos) << bytes;
  if (!c.Ends) {
    EXPECT_FALSE(vimb->WaitEnd(700ms).has_value()) << "ended";
    return;
  }
  const auto end = vimb->WaitEnd(3s);
  ASSERT_TRUE(end.has_value()) << "still running";
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0) << vimb->Stderr();
}

INSTANTIATE_TEST_SUITE_P(Inputs, SwayReportTest,
                         ::testing::Values(TReportCase{"TwoPixels", TReported::TwoPixels, false},
                                           TReportCase{"ElevenPixels", TReported::ElevenPixels,
                                                       true},
                                           TReportCase{"Key", TReported::Key, true}),
                         [](const auto& info) { return info.param.Name; });

// The service's word that a locker starts (SIGUSR1) changes nothing on a
// compositor: the saver goes on showing until it is ended.
TEST(SwayHandOffTest, Sigusr1LeavesTheSaverShowing) {
  TTwoOutputs rig;
  testprocess::TReportSocket report;
  const auto vimb = rig.Start({}, {"--input-report-fd", report.SaverFd()});
  report.SaverStarted();
  rig.Covered("HEADLESS-1");
  vimb->Signal(SIGUSR1);
  EXPECT_FALSE(vimb->WaitEnd(1000ms).has_value()) << "ended by SIGUSR1";
  for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
    EXPECT_EQ(rig.Sway.Shot(output).Count([](TRgb p) { return !PaintedBySaver(p); }), 0) << output;
  }
  vimb->Signal(SIGTERM);
  const auto end = vimb->WaitEnd(2s);
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(end->Exited);
  EXPECT_EQ(end->Code, SIGTERM);
}

TEST(SwayOutputTest, AnOutputAddedWhileItRunsIsCovered) {
  TTwoOutputs rig;
  const auto vimb = rig.Start();
  rig.Covered("HEADLESS-1");
  rig.Sway.Msg("create_output");
  rig.Sway.Msg("output HEADLESS-3 resolution 1280x720 position 0 1080");
  rig.Covered("HEADLESS-3");
  // The rain reaches it within a few steps.
  std::this_thread::sleep_for(1s);
  const TPicture added = rig.Sway.Shot("HEADLESS-3");
  EXPECT_EQ(added.Count([](TRgb p) { return !PaintedBySaver(p); }), 0);
  EXPECT_GT(added.Count(IsLit), 1000);
  EXPECT_TRUE(vimb->Running());
}

// Where the outer sway shows the nested outputs' windows: side by side on
// its one output, or each on an output of its own, so that closing one
// leaves the other as it is (side by side, the one left widens).
enum class TNestedWindows { SideBySide, OneOuterOutputEach };

TSwayOptions OuterSway(TNestedWindows windows) {
  if (windows == TNestedWindows::SideBySide) {
    return {.Outputs = 1, .XWayland = false};
  }
  return {.Outputs = 2,
          .XWayland = false,
          .Config = {R"(assign [title="wlroots - WL-1"] output HEADLESS-1)",
                     R"(assign [title="wlroots - WL-2"] output HEADLESS-2)"}};
}

// A sway nested in the headless one, with the saver running on it
// (WAYLAND_DISPLAY=wayland-2): the headless back end cannot remove an
// output, but closing one of the nested outputs' windows does. Each nested
// output takes its window's size (1280 x 720 at first, then what the outer
// sway gives the window): the saver starts only once both have, as an
// output resized under the pointer moves the pointer.
struct TNestedSway {
  explicit TNestedSway(const std::vector<std::string>& environment = {}, bool startSaver = true,
                       TNestedWindows windows = TNestedWindows::SideBySide)
      : Outer(OuterSway(windows)),
        Nested(Outer.Start({"sway", "-c", "/dev/null"},
                           {"WLR_BACKENDS=wayland", "WLR_WL_OUTPUTS=2", "WLR_RENDERER=pixman",
                            "WLR_LIBINPUT_NO_DEVICES=1"})) {
    const std::string socket = Outer.RuntimeDir() + "/wayland-2";
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
      std::this_thread::sleep_for(100ms);
    }
    if (!swaytest::Await(30s, [&] { return Settled(2); })) {
      throw std::runtime_error("the nested outputs did not take their windows' sizes:\n" +
                               Outer.Query("get_tree"));
    }
    if (startSaver) {
      StartSaver(environment);
    }
  }
  void StartSaver(const std::vector<std::string>& environment = {}) {
    std::vector<std::string> vimbEnvironment = environment;
    vimbEnvironment.push_back("WAYLAND_DISPLAY=wayland-2");
    Vimb = Outer.Start({Outer.UserCopy(VIMB_PROGRAM), "--fullscreen"}, vimbEnvironment);
    std::this_thread::sleep_for(1500ms);
  }
  // The nested sway's active outputs, as it lays them out (none while it
  // cannot answer yet).
  std::vector<swaytest::TOutput> NestedOutputs() const {
    const std::string ipc = Outer.RuntimeDir() + "/sway-ipc." +
                            std::to_string(swaytest::TestUser().Uid) + "." +
                            std::to_string(Nested->Pid()) + ".sock";
    try {
      return swaytest::OutputsFromJson(
          Outer.Run({"swaymsg", "-s", ipc, "-t", "get_outputs", "-r"}));
    } catch (const std::runtime_error&) {
      return {};
    }
  }
  // `count` nested outputs show, each the size of its window in the outer sway.
  bool Settled(std::size_t count) const {
    const std::string tree = Outer.Query("get_tree");
    const std::regex window(
        R"re("window_rect": \{\s*"x": -?\d+,\s*"y": -?\d+,\s*"width": (\d+),\s*"height": (\d+)\s*\},\s*"geometry": \{[^}]*\},\s*"name": "wlroots - ([^"]+)")re");
    std::map<std::string, std::pair<int, int>> windows;
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), window);
         it != std::sregex_iterator(); ++it) {
      windows[(*it)[3]] = {std::stoi((*it)[1]), std::stoi((*it)[2])};
    }
    const std::vector<swaytest::TOutput> outputs = NestedOutputs();
    return windows.size() == count && outputs.size() == count &&
           std::all_of(outputs.begin(), outputs.end(), [&](const swaytest::TOutput& o) {
             const auto found = windows.find(o.Name);
             return found != windows.end() && found->second == std::pair{o.Width, o.Height};
           });
  }
  TSway Outer;
  std::unique_ptr<swaytest::TUserProcess> Nested;
  std::unique_ptr<swaytest::TUserProcess> Vimb;
};

// Which nested output goes, and where the outer sway shows their windows.
struct TRemovedOutputCase {
  const char* Name;
  TNestedWindows Windows;
  const char* Removed;  // its window's title
  const char* Left;     // the nested output left
};

void PrintTo(const TRemovedOutputCase& c, std::ostream* os) {
  *os << c.Name;
}

class SwayRemovedOutputTest : public ::testing::TestWithParam<TRemovedOutputCase> {};

// The saver holds the keyboard through one of its surfaces; when that
// one's output goes, sway gives the keyboard to none of the others unless
// asked again.
TEST_P(SwayRemovedOutputTest, AnOutputRemovedWhileItRunsIsLetGoAndAKeyStillEndsIt) {
  const TRemovedOutputCase& c = GetParam();
  TNestedSway rig({}, true, c.Windows);
  TSway& outer = rig.Outer;
  const auto& vimb = rig.Vimb;
  ASSERT_TRUE(vimb->Running()) << vimb->Stderr();
  outer.Msg(std::string("[title=\"wlroots - ") + c.Removed + "\"] kill");
  ASSERT_TRUE(swaytest::Await(20s, [&] {
    const std::vector<swaytest::TOutput> outputs = rig.NestedOutputs();
    return outputs.size() == 1 && outputs[0].Name == c.Left;
  }));
  EXPECT_FALSE(vimb->WaitEnd(1s).has_value());
  EXPECT_EQ(vimb->Stderr(), "");
  // It goes on with the output that is left: a key there ends it as ever.
  outer.Run({"env", "WAYLAND_DISPLAY=wayland-2", "wtype", "-s", "500", "a"});
  auto end = vimb->WaitEnd(3s);
  if (!end) {
    // A keyboard just given may miss its first press.
    outer.Run({"env", "WAYLAND_DISPLAY=wayland-2", "wtype", "-s", "500", "a"});
    end = vimb->WaitEnd(3s);
  }
  ASSERT_TRUE(end.has_value()) << "no key reached the saver";
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SwayRemovedOutputTest,
    ::testing::Values(
        TRemovedOutputCase{"SideBySideTheRightGoes", TNestedWindows::SideBySide, "WL-2", "WL-1"},
        TRemovedOutputCase{"ApartTheRightGoes", TNestedWindows::OneOuterOutputEach, "WL-2", "WL-1"},
        TRemovedOutputCase{"ApartTheLeftGoes", TNestedWindows::OneOuterOutputEach, "WL-1",
                           "WL-2"}));

// The last `count` lines of a log (the saver's, with its protocol log, runs long).
std::string LastLines(const std::string& log, int count) {
  std::size_t from = log.size();
  for (int i = 0; i <= count && from != std::string::npos && from > 0; ++i) {
    from = log.rfind('\n', from - 1);
  }
  return from == std::string::npos ? log : log.substr(from + 1);
}

// After the pointer was moved without any movement (its output went or
// changed): the first position the saver sees from now on is the new start,
// a move of 10 pixels from it (`direction` up or down) keeps the saver, and
// the 11th ends it.
void ExpectTenPixelsCountFromTheNextPosition(swaytest::TVirtualPointer& pointer,
                                             swaytest::TUserProcess& vimb, int direction) {
  pointer.MoveBy(0, direction);
  std::this_thread::sleep_for(300ms);
  pointer.MoveBy(0, 9 * direction);
  EXPECT_FALSE(vimb.WaitEnd(700ms).has_value())
      << "ended within 10 pixels of the new place: " << vimb.Stderr().substr(0, 4000);
  pointer.MoveBy(0, 2 * direction);
  const auto end = vimb.WaitEnd(10s);
  ASSERT_TRUE(end.has_value()) << "still running 11 pixels from the new place";
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0) << LastLines(vimb.Stderr(), 60);
}

// The pointer over the right output as it goes: it then stands over the
// left one without having moved, a thousand pixels from where the saver
// first saw it. The saver goes on, and counts 10 pixels from the next
// position it sees.
TEST(SwayOutputTest, AfterAnOutputUnderThePointerIsRemovedTheTenPixelsCountAfresh) {
  TNestedSway rig({}, false, TNestedWindows::OneOuterOutputEach);
  // The nested layout: WL-1 at 0,0 and WL-2 right of it, each about
  // 1276 x 693.
  swaytest::TVirtualPointer pointer(rig.Outer, {"WAYLAND_DISPLAY=wayland-2"});
  pointer.MoveBy(5000, 5000);  // the layout's bottom right corner, on WL-2
  pointer.MoveBy(-300, -300);
  rig.StartSaver({"WAYLAND_DEBUG=1"});
  if (const auto end = rig.Vimb->WaitEnd(0ms)) {
    FAIL() << "ended at once with " << end->Code << ": " << rig.Vimb->Stderr();
  }
  pointer.MoveBy(0, 1);  // seen over WL-2, if its enter was not
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(rig.Vimb->Running()) << rig.Vimb->Stderr();
  rig.Outer.Msg("[title=\"wlroots - WL-2\"] kill");
  ASSERT_TRUE(swaytest::Await(20s, [&] { return rig.Settled(1); }));
  ExpectTenPixelsCountFromTheNextPosition(pointer, *rig.Vimb, 1);
  // It did see the pointer on both outputs.
  const std::string log = rig.Vimb->Stderr();
  std::set<std::string> entered;
  const std::regex enter(R"(wl_pointer@\d+\.enter\(\d+, (wl_surface@\d+),)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), enter); it != std::sregex_iterator();
       ++it) {
    entered.insert((*it)[1]);
  }
  EXPECT_EQ(entered.size(), 2u);
}

// An output made smaller under the pointer (a new mode): the compositor
// puts the pointer back into the layout, 261 pixels left of and 122 above
// where the saver saw it, without any movement. The saver goes on, and
// counts 10 pixels from the next position it sees.
TEST(SwayOutputTest, AfterAnOutputUnderThePointerShrinksTheTenPixelsCountAfresh) {
  TTwoOutputs rig;
  swaytest::TVirtualPointer pointer(rig.Sway);
  pointer.MoveTo(2500, 300);  // on the right output: 1920 to 2560, 0 to 360
  const auto vimb = rig.Start();
  rig.Covered("HEADLESS-2");
  pointer.MoveBy(0, 1);  // seen there, if its enter was not
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(vimb->Running()) << vimb->Stderr();
  // 640 x 360 device pixels at scale 2: 1920 to 2240 and 0 to 180. The
  // pointer is put at 2239, 179.
  rig.Sway.Msg("output HEADLESS-2 resolution 640x360");
  ASSERT_TRUE(swaytest::Await(10s, [&] {
    const auto outputs = rig.Sway.Outputs();
    return std::any_of(outputs.begin(), outputs.end(), [](const swaytest::TOutput& o) {
      return o.Name == "HEADLESS-2" && o.Width == 320;
    });
  }));
  ExpectTenPixelsCountFromTheNextPosition(pointer, *vimb, -1);
}

// The commits of each surface in the client's protocol log from `from` on.
std::map<std::string, int> CommitsPerSurface(const std::string& log, std::size_t from) {
  std::map<std::string, int> commits;
  const std::regex commit("(wl_surface@[0-9]+)\\.commit\\(\\)");
  for (auto it =
           std::sregex_iterator(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(), commit);
       it != std::sregex_iterator(); ++it) {
    ++commits[(*it)[1]];
  }
  return commits;
}

TEST(SwayFrameTest, AnOutputThatStopsCallingBackGetsNoNewFramesUntilItCallsAgain) {
  TNestedSway rig({"WAYLAND_DEBUG=1"});
  ASSERT_TRUE(rig.Vimb->Running());
  const auto framesOver = [&](std::chrono::milliseconds time) {
    const std::size_t from = rig.Vimb->Stderr().size();
    std::this_thread::sleep_for(time);
    return CommitsPerSurface(rig.Vimb->Stderr(), from);
  };
  const auto framesOverASecond = [&] { return framesOver(1s); };
  // Both drawn, however long that takes on a busy machine (at most 20 s):
  // beside three stress-ng runs the nested sway drew one frame a second.
  auto frames = framesOverASecond();
  for (int second = 0; second < 20 && frames.size() < 2; ++second) {
    frames = framesOverASecond();
  }
  ASSERT_EQ(frames.size(), 2u);
  // Hidden on another workspace, the nested output is not drawn, so it
  // stops calling back: once the frames already under way have come (on a
  // busy machine, seconds after the move), its surface gets none for 3 s
  // while the other goes on. A saver that drew unasked would go on drawing
  // there in every 3 s.
  rig.Outer.Msg("[title=\"wlroots - WL-2\"] move container to workspace 9");
  frames = framesOver(3s);
  for (int tries = 0; tries < 5 && frames.size() != 1; ++tries) {
    frames = framesOver(3s);
  }
  ASSERT_EQ(frames.size(), 1u);
  rig.Outer.Msg("[title=\"wlroots - WL-2\"] move container to workspace 1");
  // Shown again, it calls back and gets frames again (at most 20 s).
  frames = framesOverASecond();
  for (int second = 0; second < 20 && frames.size() < 2; ++second) {
    frames = framesOverASecond();
  }
  EXPECT_EQ(frames.size(), 2u);
}

// Whether the process sleeps in poll() with no timeout, from its system
// call as /proc shows it ("7 fds nfds timeout ..."; ppoll with no time, 271).
bool AsleepWithoutTimeout(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  std::string fds, count, timeout;
  in >> call >> fds >> count >> timeout;
  // The timeout is an int: -1 shows in its low 32 bits.
  return (call == 7 && !timeout.empty() &&
          (std::stoull(timeout, nullptr, 16) & 0xFFFFFFFFu) == 0xFFFFFFFFu) ||
         (call == 271 && timeout == "0x0");
}

std::string SystemCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string line;
  std::getline(in, line);
  return "in system call: " + line;
}

// How often the process has given up the processor to wait (each wake-up
// from a wait ends one).
long VoluntarySwitches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  const std::string key = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) {
      return std::stol(line.substr(key.size()));
    }
  }
  return -1;
}

// Pixels below the strip that differ between two shots of one output.
long Changed(const TPicture& before, const TPicture& after) {
  long changed = 0;
  for (int y = 40; y < before.Height(); ++y) {
    for (int x = 0; x < before.Width(); ++x) {
      changed += before.At(x, y) == after.At(x, y) ? 0 : 1;
    }
  }
  return changed;
}

// What came from the seat before the outputs stopped taking frames.
enum class TBeforeTheStop { Nothing, PointerNudge };

struct TIdleCase {
  const char* Name;
  TBeforeTheStop Before;
};

void PrintTo(const TIdleCase& c, std::ostream* os) {
  *os << c.Name;
}

class SwayIdleTest : public testing::TestWithParam<TIdleCase> {};

TEST_P(SwayIdleTest, WhileTheCompositorIsStoppedTheSaverSleepsThenTheRainGoesOn) {
  TTwoOutputs rig;
  std::optional<swaytest::TVirtualPointer> pointer;
  if (GetParam().Before == TBeforeTheStop::PointerNudge) {
    pointer.emplace(rig.Sway);
    pointer->MoveTo(400, 300);
  }
  const auto vimb = rig.Start({"WAYLAND_DEBUG=1"});
  rig.Covered("HEADLESS-1");
  const pid_t pid = vimb->Pid();
  if (pointer) {
    // Three pixels: input that does not end the saver, seen by it.
    const std::size_t from = vimb->Stderr().size();
    pointer->MoveTo(403, 300);
    const std::regex motion(R"(wl_pointer@[0-9]+\.motion\()");
    ASSERT_TRUE(swaytest::Await(
        10s, [&] { return std::regex_search(vimb->Stderr().substr(from), motion); }));
    ASSERT_TRUE(vimb->Running());
  }
  // Stopped, sway takes no frame: the saver pauses and sleeps until the
  // compositor says something. Continued whatever happens here.
  ASSERT_EQ(kill(rig.Sway.Pid(), SIGSTOP), 0);
  const std::unique_ptr<TSway, void (*)(TSway*)> continued(
      &rig.Sway, [](TSway* sway) { kill(sway->Pid(), SIGCONT); });
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!AsleepWithoutTimeout(pid) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(AsleepWithoutTimeout(pid)) << SystemCall(pid);
  const long before = VoluntarySwitches(pid);
  std::this_thread::sleep_for(2s);
  // Woken not once (50 ms ticks would have woken it 40 times).
  EXPECT_EQ(VoluntarySwitches(pid), before);
  EXPECT_TRUE(AsleepWithoutTimeout(pid));
  ASSERT_EQ(kill(rig.Sway.Pid(), SIGCONT), 0);
  // Continued, the frames are taken and the rain goes on.
  std::this_thread::sleep_for(500ms);
  const TPicture first = rig.Sway.Shot("HEADLESS-1");
  std::this_thread::sleep_for(300ms);
  EXPECT_GT(Changed(first, rig.Sway.Shot("HEADLESS-1")), 1000);
  EXPECT_GT(VoluntarySwitches(pid), before + 5);
  EXPECT_TRUE(vimb->Running());
}

INSTANTIATE_TEST_SUITE_P(Before, SwayIdleTest,
                         testing::Values(TIdleCase{"NoInput", TBeforeTheStop::Nothing},
                                         TIdleCase{"APointerNudge", TBeforeTheStop::PointerNudge}),
                         [](const auto& info) { return info.param.Name; });

TEST(SwaySingleSaverTest, ASecondStartEndsAtOnceWithStatusZero) {
  TTwoOutputs rig;
  const auto first = rig.Start();
  rig.Covered("HEADLESS-1");
  const auto second = rig.Start();
  const auto end = second->WaitEnd(2s);
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
  EXPECT_TRUE(first->Running());
}

struct TSignalCase {
  const char* Name;
  int Signal;
};

void PrintTo(const TSignalCase& c, std::ostream* os) {
  *os << c.Name;
}

class SwaySignalTest : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(SwaySignalTest, EndsByTheSignal) {
  TTwoOutputs rig;
  const auto vimb = rig.Start();
  rig.Covered("HEADLESS-1");
  vimb->Signal(GetParam().Signal);
  const auto end = vimb->WaitEnd(2s);
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(end->Exited);
  EXPECT_EQ(end->Code, GetParam().Signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, SwaySignalTest,
                         ::testing::Values(TSignalCase{"Term", SIGTERM}, TSignalCase{"Int", SIGINT},
                                           TSignalCase{"Hup", SIGHUP}),
                         [](const auto& info) { return info.param.Name; });

// The plain window (vimb alone) is an xdg-shell window of its own: other
// keys leave it; q, Q, Esc and its close button end it.
struct TWindowEndCase {
  const char* Name;
  std::vector<std::string> Keys;  // for wtype; none: closed by sway
};

void PrintTo(const TWindowEndCase& c, std::ostream* os) {
  *os << c.Name;
}

class SwayWindowTest : public ::testing::TestWithParam<TWindowEndCase> {};

TEST_P(SwayWindowTest, EndsOnItsKeysAndItsCloseButtonOnly) {
  TSway sway({.Outputs = 1, .XWayland = false});
  const auto vimb = sway.Start({sway.UserCopy(VIMB_PROGRAM)});
  std::this_thread::sleep_for(1s);
  sway.Type({"x"});
  sway.Type({"-k", "Return"}, 100ms);
  EXPECT_FALSE(vimb->WaitEnd(500ms).has_value());
  EXPECT_NE(sway.Query("get_tree").find("\"app_id\": \"vimb\""), std::string::npos);
  if (GetParam().Keys.empty()) {
    sway.Msg("[app_id=\"vimb\"] kill");
  } else {
    sway.Type(GetParam().Keys, 100ms);
  }
  const auto end = vimb->WaitEnd(3s);
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, SwayWindowTest,
                         ::testing::Values(TWindowEndCase{"Q", {"q"}},
                                           TWindowEndCase{"CapitalQ", {"Q"}},
                                           TWindowEndCase{"Escape", {"-k", "Escape"}},
                                           TWindowEndCase{"Close", {}}),
                         [](const auto& info) { return info.param.Name; });

TEST(SwayWindowScaleTest, ThePlainWindowDrawsAtTheScaleOfItsOutput) {
  TSway sway({.Outputs = 1, .XWayland = false});
  sway.Msg("output HEADLESS-1 resolution 2560x1440 scale 2");
  const auto vimb = sway.Start({sway.UserCopy(VIMB_PROGRAM)}, {"WAYLAND_DEBUG=1"});
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(vimb->Running());
  // Once the compositor has said which output it is on, its pictures are
  // made at twice the window's logical size and sent at scale 2.
  const std::string log = vimb->Stderr();
  const std::size_t last = log.rfind(".set_buffer_scale(");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(log.substr(last, 21), ".set_buffer_scale(2)\n") << log.substr(last, 40);
}

TEST(SwayFailureTest, ALostCompositorIsOneLineAndStatusOne) {
  TNestedSway rig;
  ASSERT_TRUE(rig.Vimb->Running()) << rig.Vimb->Stderr();
  rig.Nested->Signal(SIGKILL);
  const auto end = rig.Vimb->WaitEnd(3s);
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 1);
  const std::string error = rig.Vimb->Stderr();
  EXPECT_TRUE(error.starts_with("vimb: lost the connection to the Wayland compositor")) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
}

TEST(SwayFailureTest, WithX11ForcedTheCompositorIsLeftAlone) {
  TTwoOutputs rig;
  const auto vimb = rig.Sway.Start({rig.Program, "--fullscreen", "--x11"}, {"DISPLAY="});
  const auto end = vimb->WaitEnd(3s);
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 1);
  EXPECT_EQ(vimb->Stderr(), "vimb: DISPLAY is not set\n");
}

TEST(SwayFailureTest, NoCompositorAndNoXDisplayIsOneLineAndStatusOne) {
  TTwoOutputs rig;
  const auto vimb = rig.Sway.Start({rig.Program, "--fullscreen"},
                                   {"WAYLAND_DISPLAY=no-such-compositor", "DISPLAY="});
  const auto end = vimb->WaitEnd(3s);
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 1);
  EXPECT_EQ(vimb->Stderr(),
            "vimb: no Wayland compositor at 'no-such-compositor' and DISPLAY is not set\n");
}

}  // namespace
