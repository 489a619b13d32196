#include "rain/rain_engine.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "rain_rig.h"

namespace rain::testing {
namespace {

using Events = std::vector<TTraceEvent>;

// ---- Grid metrics and drop filling ----------------------------------------

struct TGridCase {
  std::int32_t Width, Height;
  std::int32_t Cols, Rows, Drops;
  std::int32_t ColumnsWithTwo, ColumnsWithOne;  // the rest get none
};

class GridTest : public ::testing::TestWithParam<TGridCase> {};

TEST_P(GridTest, MetricsAndDropsPerColumn) {
  const TGridCase& c = GetParam();
  TRainRig rig;
  rig.Build(c.Width, c.Height);

  EXPECT_EQ(rig.Engine.CellW(), 12);
  EXPECT_EQ(rig.Engine.CellH(), 16);
  EXPECT_EQ(rig.Engine.Cols(), c.Cols);
  EXPECT_EQ(rig.Engine.Rows(), c.Rows);
  ASSERT_EQ(rig.Engine.GetDropCount(), c.Drops);

  std::map<std::int32_t, int> perColumn;
  for (std::int32_t i = 0; i < c.Drops; ++i) {
    const TDrop& drop = rig.Engine.Drop(i);
    EXPECT_EQ(drop.Col, i % c.Cols);
    ++perColumn[drop.Col];
  }
  int two = 0, one = 0;
  for (const auto& [col, count] : perColumn) {
    (count == 2 ? two : one) += 1;
  }
  EXPECT_EQ(two, c.ColumnsWithTwo);
  EXPECT_EQ(one, c.ColumnsWithOne);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, GridTest,
    ::testing::Values(TGridCase{11, 1080, 0, 67, 0, 0, 0},           // narrower than a cell
                      TGridCase{1920, 1080, 160, 67, 320, 160, 0},   // one full-HD monitor
                      TGridCase{3200, 1080, 266, 67, 532, 266, 0},   // two monitors
                      TGridCase{100, 15, 8, 0, 16, 8, 0},            // lower than a cell
                      TGridCase{30000, 64, 2500, 4, 5000, 2500, 0},  // the table used up exactly
                      TGridCase{30011, 64, 2500, 4, 5000, 2500, 0},
                      TGridCase{30012, 64, 2501, 4, 5000, 2499, 2},  // second pass stops short
                      TGridCase{60012, 64, 5001, 4, 5000, 0, 5000}   // column 5000 gets none
                      ),
    [](const auto& info) {
      return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
    });

TEST(RainEngine, NarrowAreaTicksOnlyCount) {
  TRainRig rig;
  rig.Build(11, 1080);
  rig.Step();
  rig.Step();
  EXPECT_TRUE(rig.Events.empty());
  EXPECT_EQ(rig.Engine.GetTickCount(), 2);
}

TEST(RainEngine, LowAreaStartsEveryDropAtRowZero) {
  TRainRig rig;
  rig.Build(100, 15);
  for (std::int32_t i = 0; i < rig.Engine.GetDropCount(); ++i) {
    EXPECT_EQ(rig.Engine.Drop(i).Row, 0);
  }
}

TEST(RainEngine, ResetClearsTheWindowButFollowsTheStoredArea) {
  TRainRig rig;
  rig.Engine.SetArea(1920, 1080);
  rig.Engine.ResetGrid(800, 600);

  EXPECT_EQ(rig.Events.front(), TTraceEvent(TFillEvent{{0, 0, 800, 600}, clBlack}));
  EXPECT_EQ(rig.Surface.TextFlags(), TextFlagsNone);
  EXPECT_EQ(rig.Surface.BrushColor(), clBlack);
  EXPECT_EQ(rig.Surface.FontHeight(), 16);
  EXPECT_EQ(rig.Engine.Cols(), 160);
  EXPECT_EQ(rig.Engine.Rows(), 67);
}

TEST(RainEngine, AddDropDrawsRowThenPeriodThenBrightness) {
  TRainRig rig;
  rig.Script.Push({7, 2, 55, 3, 0, 99});
  rig.Build(12, 160);  // one column, ten rows

  const Events expected = {TFillEvent{{0, 0, 12, 160}, clBlack},
                           TRandEvent{10, 7},
                           TRandEvent{3, 2},
                           TRandEvent{100, 55},
                           TRandEvent{10, 3},
                           TRandEvent{3, 0},
                           TRandEvent{100, 99}};
  EXPECT_EQ(rig.Events, expected);
  EXPECT_EQ(rig.Engine.Drop(0), (TDrop{0, 7, 3, 55}));
  EXPECT_EQ(rig.Engine.Drop(1), (TDrop{0, 3, 1, 99}));
}

TEST(RainEngine, ResizeRerollsDropsAndKeepsTicksAndArea) {
  TRainRig rig;
  rig.ScriptDrop(4, 1, 10);
  rig.ScriptDrop(5, 1, 10);
  rig.Build(12, 160);
  rig.Step();
  rig.Step();

  rig.Events.clear();
  rig.ScriptDrop(1, 2, 20);
  rig.ScriptDrop(2, 3, 30);
  rig.Engine.ResetGrid(640, 480);

  EXPECT_EQ(rig.Events.front(), TTraceEvent(TFillEvent{{0, 0, 640, 480}, clBlack}));
  EXPECT_EQ(rig.Engine.GetTickCount(), 2);
  EXPECT_EQ(rig.Engine.AreaW(), 12);
  EXPECT_EQ(rig.Engine.AreaH(), 160);
  EXPECT_EQ(rig.Engine.GetDropCount(), 2);
  EXPECT_EQ(rig.Engine.Drop(0), (TDrop{0, 1, 2, 20}));
  EXPECT_EQ(rig.Engine.Drop(1), (TDrop{0, 2, 3, 30}));
}

// ---- One drawing tick --------------------------------------------------------

constexpr TColor Bright50 = 0x317F4A;  // 74, 127, 49
constexpr TColor Dim50 = 0x102A18;     // 24, 42, 16

// A single drawing drop (the column's second drop picks NUL) at a given head
// row: the cell its tail blank lands on.
struct TTailCase {
  std::int32_t Height;  // of the area
  std::int32_t HeadRow;
  std::int32_t TailRow;
};

class TailTest : public ::testing::TestWithParam<TTailCase> {};

TEST_P(TailTest, BlankThenDimCopyThenHead) {
  const TTailCase& c = GetParam();
  TRainRig rig;
  rig.ScriptDrop(0, 1, 50);
  rig.ScriptDrop(0, 1, 50);
  rig.Build(12, c.Height);
  // Walk the first drop down to its row; the second one never draws. A
  // pace of one row a tick gets there within one pass over the grid's rows.
  for (std::int32_t ticks = 0; ticks <= c.Height / 16 + 2 && rig.Engine.Drop(0).Row != c.HeadRow;
       ++ticks) {
    rig.Script.Push({0, 0});
    rig.Step();
  }
  ASSERT_EQ(rig.Engine.Drop(0).Row, c.HeadRow) << "the drop never reached its row";
  rig.Script.Push({2, 0});  // "1" for the first drop, NUL for the second
  rig.Step();

  Events expected = {Blank(0, c.TailRow)};
  if (c.HeadRow > 0) {
    expected.push_back(Glyph(0, c.HeadRow - 1, '1', Dim50));
  }
  expected.push_back(Glyph(0, c.HeadRow, '1', Bright50));
  EXPECT_EQ(rig.Paints(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, TailTest,
    ::testing::Values(TTailCase{1080, 0, 28},   // 67 rows: wraps by 68
                      TTailCase{1080, 39, 67},  //
                      TTailCase{1080, 40, 0},   // from row 40 on, 40 rows behind
                      TTailCase{1080, 68, 28},  // the hidden row below the bottom
                      TTailCase{15, 0, 0},      // no rows: row 0 blanked, drawn over
                      TTailCase{15, 1, 0},      //   by the dim copy at head row 1
                      TTailCase{32, 0, 2},      // 2 rows: wraps 14 times
                      TTailCase{32, 1, 0},      //
                      TTailCase{608, 5, 4},     // 38 rows: the blank lands on the dim copy
                      TTailCase{608, 39, 38},   //
                      TTailCase{624, 0, 0},     // 39 rows: the blank lands on the head
                      TTailCase{624, 17, 17}),
    [](const auto& info) {
      return "Rows" + std::to_string(info.param.Height / 16) + "Head" +
             std::to_string(info.param.HeadRow);
    });

struct TToneCase {
  std::int32_t Brightness;
  TColor BrightTone, DimTone;  // 0x00BBGGRR
};

class ToneTest : public ::testing::TestWithParam<TToneCase> {};

TEST_P(ToneTest, HeadAndDimCopyColours) {
  const TToneCase& c = GetParam();
  TRainRig rig;
  rig.ScriptDrop(5, 1, c.Brightness);
  rig.ScriptDrop(0, 1, 0);
  rig.Build(12, 1080);
  rig.Script.Push({1, 0});
  rig.Step();

  const Events expected = {Blank(0, 33), Glyph(0, 4, '0', c.DimTone),
                           Glyph(0, 5, '0', c.BrightTone)};
  EXPECT_EQ(rig.Paints(), expected);
}

INSTANTIATE_TEST_SUITE_P(Brightness, ToneTest,
                         ::testing::Values(TToneCase{0, 0x000000, 0x000000},  // black, still blanks
                                           TToneCase{10, 0x09190E, 0x030804},
                                           TToneCase{50, Bright50, Dim50},
                                           TToneCase{99, 0x62FC94, 0x205431}),
                         [](const auto& info) { return std::to_string(info.param.Brightness); });

// ---- Picks ------------------------------------------------------------------

struct TPickCase {
  std::string_view Glyphs;
  std::int32_t Pick;
  char Drawn;  // 0: nothing drawn
};

class PickTest : public ::testing::TestWithParam<TPickCase> {};

TEST_P(PickTest, KthCharacterCountingFromOneAndNulForZero) {
  const TPickCase& c = GetParam();
  TRainRig rig(c.Glyphs);
  rig.ScriptDrop(5, 1, 50);
  rig.ScriptDrop(0, 1, 50);
  rig.Build(12, 1080);
  rig.Script.Push({c.Pick, 0});
  rig.Step();

  ASSERT_EQ(rig.Events.front(),
            TTraceEvent(TRandEvent{static_cast<std::int32_t>(c.Glyphs.size()), c.Pick}));
  if (c.Drawn == 0) {
    EXPECT_TRUE(rig.Paints().empty());
  } else {
    const Events expected = {Blank(0, 33), Glyph(0, 4, c.Drawn, Dim50),
                             Glyph(0, 5, c.Drawn, Bright50)};
    EXPECT_EQ(rig.Paints(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, PickTest,
                         ::testing::Values(TPickCase{"010", 0, 0}, TPickCase{"010", 1, '0'},
                                           TPickCase{"010", 2, '1'}, TPickCase{"01234567890", 0, 0},
                                           TPickCase{"01234567890", 1, '0'},
                                           TPickCase{"01234567890", 10, '9'}),
                         [](const auto& info) {
                           return (info.param.Glyphs.size() == 3 ? "Bits" : "Integers") +
                                  std::to_string(info.param.Pick);
                         });

TEST(RainEngine, NulTickPaintsNothingButTheDropStillMoves) {
  TRainRig rig;
  rig.ScriptDrop(5, 1, 50);
  rig.ScriptDrop(9, 2, 50);
  rig.Build(12, 1080);
  rig.Step();  // both pick NUL (the script is empty): tick 0 moves both

  EXPECT_TRUE(rig.Paints().empty());
  EXPECT_EQ(rig.Engine.Drop(0).Row, 6);
  EXPECT_EQ(rig.Engine.Drop(1).Row, 10);
}

// ---- Paces, restarts and the order of the draws ----------------------------------

TEST(RainEngine, DropsMoveOnTicksWherePeriodDividesTheCount) {
  TRainRig rig;
  rig.ScriptDrop(0, 2, 50);
  rig.ScriptDrop(0, 3, 50);
  rig.Build(12, 1080);

  std::vector<std::int32_t> rowsOfPace2, rowsOfPace3;
  for (int tick = 0; tick < 7; ++tick) {
    rig.Step();
    rowsOfPace2.push_back(rig.Engine.Drop(0).Row);
    rowsOfPace3.push_back(rig.Engine.Drop(1).Row);
  }
  EXPECT_EQ(rowsOfPace2, (std::vector<std::int32_t>{1, 1, 2, 2, 3, 3, 4}));
  EXPECT_EQ(rowsOfPace3, (std::vector<std::int32_t>{1, 1, 1, 2, 2, 2, 3}));
}

TEST(RainEngine, PickPaintAdvanceRestartInTableOrder) {
  TRainRig rig;
  rig.ScriptDrop(1, 1, 50);  // FRows = 2: restarts after row 3
  rig.ScriptDrop(0, 2, 50);
  rig.Build(12, 32);
  rig.Step();                      // tick 0, both pick NUL: rows 2 and 1
  rig.Step();                      // tick 1, both pick NUL: rows 3 and 1
  rig.Script.Push({1, 2, 40, 1});  // drop 0: pick "0", restart with period 3, brightness 40
  rig.Step();

  const Events expected = {
      TRandEvent{3, 1}, Blank(0, 2),         Glyph(0, 2, '0', Dim50), Glyph(0, 3, '0', Bright50),
      TRandEvent{3, 2}, TRandEvent{100, 40},  // drop 0 runs off the bottom and restarts
      TRandEvent{3, 1}, Blank(0, 0),         Glyph(0, 0, '0', Dim50), Glyph(0, 1, '0', Bright50),
  };
  EXPECT_EQ(rig.Events, expected);
  EXPECT_EQ(rig.Engine.Drop(0), (TDrop{0, 0, 3, 40}));
  EXPECT_EQ(rig.Engine.Drop(1), (TDrop{0, 2, 2, 50}));

  // The restarted drop at row 0: no dim copy, its new brightness.
  rig.Script.Push({1, 0});
  rig.Step();
  const Events restarted = {Blank(0, 2), Glyph(0, 0, '0', Tone(40 * 255 / 100))};
  EXPECT_EQ(rig.Paints(), restarted);
}

TEST(RainEngine, TickCountWrapsAndPacesStayInStep) {
  TRainRig rig;
  rig.ScriptDrop(10, 2, 50);
  rig.ScriptDrop(10, 3, 50);
  rig.Build(12, 1080);
  rig.Engine.SetTickCount(INT_MAX);

  rig.Step();  // INT_MAX: odd, and 2^31 - 1 = 1 mod 3
  EXPECT_EQ(rig.Engine.GetTickCount(), INT_MIN);
  rig.Step();  // INT_MIN: even, and 1 mod 3 (not -2)
  EXPECT_EQ(rig.Engine.Drop(0).Row, 11);
  EXPECT_EQ(rig.Engine.Drop(1).Row, 10);
  rig.Step();  // INT_MIN + 1: 2 mod 3
  rig.Step();  // INT_MIN + 2: 0 mod 3
  EXPECT_EQ(rig.Engine.GetTickCount(), INT_MIN + 3);
  EXPECT_EQ(rig.Engine.Drop(0).Row, 12);
  EXPECT_EQ(rig.Engine.Drop(1).Row, 11);
}

TEST(RainEngine, UnboundEngineDrawsNothing) {
  TScriptedRandom random;
  TRainEngine engine(random);
  engine.SetGlyphSet("010");
  engine.SetArea(1920, 1080);
  engine.ResetGrid(1920, 1080);
  engine.StepRain();
  EXPECT_EQ(engine.GetDropCount(), 320);
  EXPECT_EQ(engine.GetTickCount(), 1);
}

// ---- The saver's generator ----------------------------------------------------

TEST(RandomGenerator, UniformBelowNAndZeroForNothing) {
  TRandomGenerator generator(42);
  EXPECT_EQ(generator.Below(0), 0);
  EXPECT_EQ(generator.Below(-5), 0);
  EXPECT_EQ(generator.Below(1), 0);
  std::map<std::int32_t, int> seen;
  for (int i = 0; i < 30000; ++i) {
    ++seen[generator.Below(3)];
  }
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& [value, count] : seen) {
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 3);
    EXPECT_NEAR(count, 10000, 500);
  }
}

TEST(RandomGenerator, SameSeedSameDraws) {
  TRandomGenerator a(7), b(7);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(a.Below(100), b.Below(100));
  }
}

}  // namespace
}  // namespace rain::testing
