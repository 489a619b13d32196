// Draws of a rain cell that would leave it as it is are left out: a cell is
// known only after a draw of it whole, and every other draw over it makes it
// unknown again, so that the picture with those draws left out is the
// picture with every draw made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "rain/rain_engine.h"
#include "rain/random_source.h"
#include "raster/cell_memo.h"

namespace raster {
namespace {

using rain::TRect;

constexpr rain::TColor Bright = 0x62FC94;
constexpr rain::TColor Dim = 0x205431;
constexpr TRect Cell{12, 16, 24, 32};  // column 1, row 1

// One draw told to the memo: a fill, a digit, or something else drawn over.
struct TDraw {
  enum { Fill, Digit, Other } Kind;
  TRect Rect;
  rain::TColor Color = rain::clBlack;
  char Glyph = '0';
};

// Whether the draw would change something, as the memo says.
bool Tell(TCellMemo& memo, const TDraw& draw) {
  switch (draw.Kind) {
    case TDraw::Fill:
      return memo.FillChanges(draw.Rect, draw.Color);
    case TDraw::Digit:
      return memo.DigitChanges(draw.Rect, draw.Color, draw.Glyph);
    case TDraw::Other:
      memo.Forget(draw.Rect);
      return true;
  }
  return true;
}

struct TMemoCase {
  const char* Name;
  std::vector<TDraw> Before;
  TDraw Then;
  bool Changes;  // what the memo says of the last draw
};

void PrintTo(const TMemoCase& c, std::ostream* os) {
  *os << c.Name;
}

class CellMemoTest : public ::testing::TestWithParam<TMemoCase> {};

TEST_P(CellMemoTest, SaysWhetherADrawChangesItsCell) {
  TCellMemo memo;
  memo.Reset(120, 80);  // 10 x 5 cells
  for (const TDraw& draw : GetParam().Before) {
    Tell(memo, draw);
  }
  EXPECT_EQ(Tell(memo, GetParam().Then), GetParam().Changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CellMemoTest,
    ::testing::Values(
        TMemoCase{"UnknownAtFirst", {}, {TDraw::Fill, Cell}, true},
        TMemoCase{"BlackAgain", {{TDraw::Fill, Cell}}, {TDraw::Fill, Cell}, false},
        TMemoCase{"TheSameDigitAgain",
                  {{TDraw::Digit, Cell, Dim, '1'}},
                  {TDraw::Digit, Cell, Dim, '1'},
                  false},
        TMemoCase{"TheDigitInTheOtherTone",
                  {{TDraw::Digit, Cell, Dim, '1'}},
                  {TDraw::Digit, Cell, Bright, '1'},
                  true},
        TMemoCase{"AnotherDigitInTheSameTone",
                  {{TDraw::Digit, Cell, Bright, '0'}},
                  {TDraw::Digit, Cell, Bright, '1'},
                  true},
        TMemoCase{
            "ADigitOverBlack", {{TDraw::Fill, Cell}}, {TDraw::Digit, Cell, Bright, '0'}, true},
        TMemoCase{
            "BlackOverADigit", {{TDraw::Digit, Cell, Bright, '0'}}, {TDraw::Fill, Cell}, true},
        TMemoCase{"ADigitInBlackIsNoBlackFill",
                  {{TDraw::Digit, Cell, rain::clBlack, '0'}},
                  {TDraw::Fill, Cell},
                  true},
        TMemoCase{"AFillInAColour",
                  {{TDraw::Fill, Cell}, {TDraw::Fill, Cell, 0x00FF00}},
                  {TDraw::Fill, Cell},
                  true},
        TMemoCase{"ALargeBlackFillCoversTheCellsWhole",
                  {{TDraw::Fill, {0, 0, 120, 80}}},
                  {TDraw::Fill, Cell},
                  false},
        TMemoCase{"AFillReachingTheCellPartly",
                  {{TDraw::Fill, Cell}, {TDraw::Fill, {0, 0, 18, 80}, rain::clBlack}},
                  {TDraw::Fill, Cell},
                  true},
        TMemoCase{"AFillReachingACellPartlyLeavesItUnknown",
                  {{TDraw::Fill, {0, 0, 18, 80}}},
                  {TDraw::Fill, Cell},
                  true},
        TMemoCase{"ADigitClippedByTheBanner",
                  {{TDraw::Digit, {12, 20, 24, 32}, Bright, '1'}},
                  {TDraw::Digit, Cell, Bright, '1'},
                  true},
        TMemoCase{"TextOverThreePixelsOfIt",
                  {{TDraw::Digit, Cell, Bright, '1'}, {TDraw::Other, {22, 30, 25, 31}}},
                  {TDraw::Digit, Cell, Bright, '1'},
                  true},
        TMemoCase{"TextBesideIt",
                  {{TDraw::Digit, Cell, Bright, '1'}, {TDraw::Other, {24, 16, 60, 32}}},
                  {TDraw::Digit, Cell, Bright, '1'},
                  false},
        TMemoCase{"AnEntryWiderThanACell",
                  {{TDraw::Digit, {12, 16, 25, 32}, Bright, '1'}},
                  {TDraw::Digit, {12, 16, 25, 32}, Bright, '1'},
                  true},
        TMemoCase{"OffTheGrid",
                  {{TDraw::Digit, {6, 16, 18, 32}, Bright, '1'}},
                  {TDraw::Digit, {6, 16, 18, 32}, Bright, '1'},
                  true},
        TMemoCase{"LeftOfThePicture",
                  {{TDraw::Fill, {-12, 0, 0, 16}}},
                  {TDraw::Fill, {-12, 0, 0, 16}},
                  true},
        TMemoCase{"BelowThePicture",
                  {{TDraw::Fill, {0, 80, 12, 96}}},
                  {TDraw::Fill, {0, 80, 12, 96}},
                  true}));

TEST(CellMemoTest, ANewPictureKnowsNothing) {
  TCellMemo memo;
  memo.Reset(120, 80);
  memo.FillChanges({0, 0, 120, 80}, rain::clBlack);
  ASSERT_FALSE(memo.FillChanges(Cell, rain::clBlack));
  memo.Reset(120, 80);
  EXPECT_TRUE(memo.FillChanges(Cell, rain::clBlack));
}

// The rain drawn on a picture of one value per pixel: a digit's draw paints
// its cell whole with a value of its tone and character, as the atlas's
// cells do. With a memo, draws it says change nothing are left out.
class TCellPicture final : public rain::IDrawSurface {
 public:
  TCellPicture(std::int32_t width, std::int32_t height, bool withMemo)
      : FWidth(width), FHeight(height), FPixels(static_cast<std::size_t>(width) * height, 1) {
    if (withMemo) {
      FMemo.emplace();
      FMemo->Reset(width, height);
    }
  }

  void SetBrushColor(rain::TColor color) override { FBrush = color; }
  void SetFontHeight(std::int32_t) override {}
  void SetFontColor(rain::TColor color) override { FFont = color; }
  void SetTextFlags(std::uint32_t) override {}
  void FillRect(const TRect& rect) override {
    const TRect painted = Clip(rect);
    ++FDraws;
    if (!FMemo || FMemo->FillChanges(painted, FBrush)) {
      Paint(painted, FBrush);
      ++FDrawsMade;
    }
  }
  void TextOut(std::int32_t x, std::int32_t y, char glyph) override {
    const TRect painted = Clip({x, y, x + 12, y + 16});
    ++FDraws;
    if (!FMemo || FMemo->DigitChanges(painted, FFont, glyph)) {
      Paint(painted, 0x1000000u | FFont << 4 | static_cast<std::uint32_t>(glyph - '0'));
      ++FDrawsMade;
    }
  }

  // The banner over the top `height` pixels, the rain kept below it; 0:
  // the strip uncovered, black.
  void Banner(std::int32_t height) {
    // The strip black either way (the banner's first draw, or uncovered),
    // then the caption over it while it shows.
    FRainTop = 0;
    SetBrushColor(rain::clBlack);
    FillRect({0, 0, FWidth, 30});
    if (height > 0) {
      if (FMemo) {
        FMemo->Forget({40, 4, 90, 20});
      }
      Paint({40, 4, 90, 20}, 0x00FF00);
    }
    FRainTop = height;
  }

  const std::vector<std::uint32_t>& Pixels() const { return FPixels; }
  // The rain's draws asked for, and those made.
  int Draws() const { return FDraws; }
  int DrawsMade() const { return FDrawsMade; }

 private:
  TRect Clip(const TRect& r) const {
    return {std::max(r.Left, 0), std::max(r.Top, FRainTop), std::min(r.Right, FWidth),
            std::min(r.Bottom, FHeight)};
  }
  void Paint(const TRect& r, std::uint32_t value) {
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
      for (std::int32_t x = r.Left; x < r.Right; ++x) {
        FPixels[static_cast<std::size_t>(y) * FWidth + x] = value;
      }
    }
  }

  std::int32_t FWidth;
  std::int32_t FHeight;
  std::vector<std::uint32_t> FPixels;
  std::optional<TCellMemo> FMemo;
  std::int32_t FRainTop = 0;
  rain::TColor FBrush = rain::clBlack;
  rain::TColor FFont = rain::clBlack;
  int FDraws = 0;
  int FDrawsMade = 0;
};

struct TRainCase {
  const char* Name;
  const char* Glyphs;
  std::int32_t Width;
  std::int32_t Height;
  int MadePercentBelow;  // of the draws asked for, at most this share made
};

void PrintTo(const TRainCase& c, std::ostream* os) {
  *os << c.Name;
}

class CellMemoRainTest : public ::testing::TestWithParam<TRainCase> {};

TEST_P(CellMemoRainTest, TheRainWithDrawsLeftOutIsTheRainWithEveryDraw) {
  const TRainCase& c = GetParam();
  TCellPicture every(c.Width, c.Height, false);
  TCellPicture memo(c.Width, c.Height, true);
  std::vector<std::unique_ptr<rain::TRandomGenerator>> randoms;
  std::vector<std::unique_ptr<rain::TRainEngine>> engines;
  for (TCellPicture* picture : {&every, &memo}) {
    randoms.push_back(std::make_unique<rain::TRandomGenerator>(2027));
    engines.push_back(std::make_unique<rain::TRainEngine>(*randoms.back()));
    rain::TRainEngine& engine = *engines.back();
    engine.SetGlyphSet(c.Glyphs);
    engine.SetDrawCanvas(picture);
    engine.SetArea(c.Width, c.Height);
    engine.ResetGrid(c.Width, c.Height);
    picture->Banner(30);
  }
  for (int tick = 0; tick < 400; ++tick) {
    for (std::size_t i = 0; i < engines.size(); ++i) {
      TCellPicture& picture = i == 0 ? every : memo;
      if (tick == 60) {
        picture.Banner(0);
      }
      if (tick == 200) {
        // A part uncovered anew, as an output added: black, not on the grid.
        picture.SetBrushColor(rain::clBlack);
        picture.FillRect({30, 50, c.Width - 7, c.Height - 5});
      }
      engines[i]->StepRain();
    }
    ASSERT_EQ(memo.Pixels(), every.Pixels()) << "after tick " << tick;
  }
  // And the memo did leave draws out: a waiting drop blanks its black tail
  // cell again, and may redraw its digits as they are.
  EXPECT_LT(memo.DrawsMade(), memo.Draws() / 100 * c.MadePercentBelow);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, CellMemoRainTest,
    ::testing::Values(TRainCase{"Bits", "010", 250, 330, 80},
                      TRainCase{"Integers", "01234567890", 250, 330, 90},
                      // The blank on the head's own cell, and on the dim
                      // copy's: drawn over at once, little to leave out.
                      TRainCase{"ThirtyNineRows", "010", 130, 39 * 16 + 5, 100},
                      TRainCase{"ThirtyEightRows", "010", 130, 38 * 16 + 9, 100}));

}  // namespace
}  // namespace raster
