// `vimb --fullscreen` through XWayland on a real compositor (headless sway,
// one output and two): it covers every output and is never tiled, a key
// ends it with status 0, and it never ends by itself wherever the pointer
// stands when it starts.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sway_rig.h"

namespace swaytest {
namespace {

using namespace std::chrono_literals;

// What the saver paints: black, the rain's greens (red 150/255 and blue
// 100/255 of green, give or take antialiasing) and the banner's lime.
// sway's background, title bars and borders are none of these.
bool SaversColour(TRgb p) {
  const int red = p.G * 150 / 255;
  const int blue = p.G * 100 / 255;
  const bool rain = std::abs(p.R - red) <= 2 && std::abs(p.B - blue) <= 2;
  return rain || (p.R == 0 && p.B == 0);
}

bool Lit(TRgb p) {
  return p.G > 0;
}

struct TLayout {
  const char* Name;
  int Outputs;
};

constexpr TLayout Layouts[] = {{"OneOutput", 1}, {"TwoOutputs", 2}};

class XWaylandSaverTest : public ::testing::TestWithParam<TLayout> {
 protected:
  XWaylandSaverTest() : Sway({.Outputs = GetParam().Outputs}), Vimb(Sway.UserCopy(VIMB_PROGRAM)) {}

  // --x11: on a Wayland compositor vimb would otherwise draw natively.
  std::unique_ptr<TUserProcess> StartSaver() const {
    return Sway.Start({Vimb, "--x11", "--fullscreen"});
  }

  // Until every output shows only the saver (a window manager that tiles
  // it first has a second to make it full screen, then the saver covers
  // the screen by itself), at most `timeout`: the last shot of each output.
  std::vector<TPicture> AwaitCovered(std::chrono::milliseconds timeout) const {
    const std::vector<TOutput> outputs = Sway.Outputs();
    std::vector<TPicture> shots;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool covered = false;
    while (!covered && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(500ms);
      shots.clear();
      covered = true;
      for (const TOutput& output : outputs) {
        shots.push_back(Sway.Shot(output.Name));
        covered = covered && shots.back().Count([](TRgb p) { return !SaversColour(p); }) == 0;
      }
    }
    return shots;
  }

  // A key through the virtual keyboard; a second one if the first came
  // before the window had the keyboard.
  std::optional<TEnd> TypeAndAwaitEnd(TUserProcess& vimb) const {
    Sway.Type({"a"});
    if (auto end = vimb.WaitEnd(1500ms)) {
      return end;
    }
    Sway.Type({"b"});
    return vimb.WaitEnd(1500ms);
  }

  TSway Sway;
  std::string Vimb;
};

TEST_P(XWaylandSaverTest, CoversEveryOutputNeverTiledAndAKeyEndsIt) {
  const auto vimb = StartSaver();
  const std::vector<TOutput> outputs = Sway.Outputs();
  ASSERT_EQ(outputs.size(), static_cast<std::size_t>(GetParam().Outputs));
  const std::vector<TPicture> shots = AwaitCovered(6s);
  ASSERT_TRUE(vimb->Running()) << vimb->Stderr();
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const TPicture& shot = shots[i];
    EXPECT_EQ(shot.Count([](TRgb p) { return !SaversColour(p); }), 0)
        << outputs[i].Name << ": pixels the saver does not paint (the background "
        << shot.Count([](TRgb p) { return p == Background; }) << ")";
  }
  // Rain, not a black window: a second later, about a tenth of the cells lit.
  std::this_thread::sleep_for(1000ms);
  for (const TOutput& output : outputs) {
    EXPECT_GT(Sway.Shot(output.Name).Count(Lit), 20000) << output.Name;
  }
  const auto end = TypeAndAwaitEnd(*vimb);
  ASSERT_TRUE(end) << "still running after two keys";
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
  EXPECT_EQ(vimb->Stderr(), "");
}

// XWayland learns where the pointer is only when the compositor hands it
// to one of its windows: the first position the saver sees must be that
// one, not where the pointer last stood over an X window (the last run's).
TEST_P(XWaylandSaverTest, NeverEndsByItselfWhereverThePointerStands) {
  TVirtualPointer pointer(Sway);
  const TOutput layout = Sway.Layout();
  const int places[][2] = {{40, 40},
                           {layout.Width - 40, layout.Height - 40},
                           {layout.Width / 2, layout.Height / 2},
                           {layout.Width - 40, 40},
                           {40, layout.Height - 40},
                           {layout.Width / 3, layout.Height / 4}};
  for (const auto& place : places) {
    SCOPED_TRACE("pointer at " + std::to_string(place[0]) + "," + std::to_string(place[1]));
    pointer.MoveTo(place[0], place[1]);
    const auto vimb = StartSaver();
    // Shown, however long that takes on a busy machine, and a moment more.
    AwaitCovered(20s);
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(vimb->Running()) << "ended by itself: " << vimb->Stderr();
    // It does see the pointer. Where the compositor has not yet handed it
    // to the window, the first move is the first position it sees; from
    // there, 11 pixels end it. Positions that come while the window is
    // still being made full screen count for nothing, and on a busy machine
    // that can be later than this: an 11-pixel move may then be the first
    // position, and the next one ends it.
    pointer.MoveBy(0, 1);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(vimb->Running()) << "ended on a 1-pixel move" << vimb->Stderr();
    std::optional<TEnd> end;
    for (int move = 0; move < 2 && !end; ++move) {
      pointer.MoveBy(0, 11);
      end = vimb->WaitEnd(1500ms);
    }
    ASSERT_TRUE(end) << "still running after two 11-pixel moves";
    EXPECT_EQ(end->Code, 0);
  }
}

// As a user's day goes: one mouse, moved over the bare desktop (no X
// window under it) between saver starts, and each start ended by the idle
// tool (SIGTERM), nobody touching anything while it shows. XWayland then
// still knows the pointer where the last saver saw it. The mouse moves by
// steps with no pause before the start, or jumps (as a tablet or a warp
// does) and rests 3 s before it.
TEST_P(XWaylandSaverTest, NeverEndsByItselfAfterThePointerMovedOverTheDesktop) {
  TVirtualPointer pointer(Sway);
  const TOutput layout = Sway.Layout();
  const int places[][2] = {{100, 100},
                           {layout.Width - 100, layout.Height - 100},
                           {layout.Width / 2, layout.Height / 2},
                           {layout.Width - 100, 100},
                           {100, layout.Height - 100},
                           {layout.Width / 3, layout.Height / 4}};
  pointer.MoveTo(0, 0);
  int x = 0;
  int y = 0;
  for (const bool jumps : {false, true}) {
    int start = 0;
    for (const auto& place : places) {
      ++start;
      SCOPED_TRACE(std::string(jumps ? "jumps" : "steps") + ", start " + std::to_string(start) +
                   ", pointer at " + std::to_string(place[0]) + "," + std::to_string(place[1]));
      if (jumps) {
        pointer.MoveTo(place[0], place[1]);
        std::this_thread::sleep_for(3s);
      } else {
        for (int step = 0; step < 10; ++step) {
          pointer.MoveBy((place[0] - x) / 10.0, (place[1] - y) / 10.0);
        }
      }
      x = place[0];
      y = place[1];
      const auto vimb = StartSaver();
      const auto end = vimb->WaitEnd(5000ms);
      ASSERT_FALSE(end.has_value())
          << "ended by itself with status " << end->Code << ": " << vimb->Stderr();
      vimb->Signal(SIGTERM);
      ASSERT_TRUE(vimb->WaitEnd(2s).has_value());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, XWaylandSaverTest, ::testing::ValuesIn(Layouts),
                         [](const auto& info) { return info.param.Name; });

// The idle command the README gives for sway: swayidle starts the saver
// and, not waiting for it to end (no -w), still fires its later timeouts
// (a locker, the screen's power) while the saver shows.
TEST(IdleToolTest, TheDocumentedSwayidleCommandLetsLaterTimeoutsFire) {
  TSway sway;
  const std::string vimb = sway.UserCopy(VIMB_PROGRAM);
  const std::string saverPid = sway.RuntimeDir() + "/saver-pid";
  const std::string later = sway.RuntimeDir() + "/later-timeout";
  // The saver's command as the README gives it, telling its process id.
  const auto idle = sway.Start({"swayidle", "timeout", "1",
                                "echo $$ > " + saverPid + "; exec " + vimb + " --fullscreen",
                                "timeout", "3", "touch " + later});
  const auto deadline = std::chrono::steady_clock::now() + 8s;
  while (!std::filesystem::exists(later) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(std::filesystem::exists(later)) << "the later timeout never fired";
  std::ifstream pidFile(saverPid);
  std::string pid;
  ASSERT_TRUE(pidFile >> pid) << "the saver never started";
  // Still showing: its process runs (and is no zombie).
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string field;
  std::string name;
  std::string state;
  ASSERT_TRUE(stat >> field >> name >> state) << "the saver has ended";
  EXPECT_EQ(name, "(vimb)");
  EXPECT_NE(state, "Z") << "the saver has ended";
}

}  // namespace
}  // namespace swaytest
