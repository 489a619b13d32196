// Dialog rules of the platform layer that need no window.
#include <gtest/gtest.h>

#include "forms/dialog_rules.h"

namespace forms {
namespace {

struct TKeyCase {
  const char* Name;
  TKey Key;
  TShiftState Shift;
  bool CancelHasFocus;
  TDialogKeyAction Action;
};

class DialogKeyTest : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(DialogKeyTest, EnterAndEscPressTheRightButton) {
  const TKeyCase& c = GetParam();
  EXPECT_EQ(DialogKeyAction(c.Key, c.Shift, c.CancelHasFocus), c.Action);
}

using enum TDialogKeyAction;
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeyTest,
    ::testing::Values(TKeyCase{"Enter", KeyEnter, 0, false, PressDefault},
                      TKeyCase{"EnterOnCancel", KeyEnter, 0, true, PressCancel},
                      TKeyCase{"Esc", KeyEscape, 0, false, PressCancel},
                      TKeyCase{"EscOnCancel", KeyEscape, 0, true, PressCancel},
                      TKeyCase{"ShiftEnter", KeyEnter, ssShift, false, None},
                      TKeyCase{"CtrlEnter", KeyEnter, ssCtrl, false, None},
                      TKeyCase{"AltEnterOnCancel", KeyEnter, ssAlt, true, None},
                      TKeyCase{"CtrlEsc", KeyEscape, ssCtrl, false, None},
                      // Mouse buttons held are no modifier keys.
                      TKeyCase{"EnterWithButtonDown", KeyEnter, ssLeft, false, PressDefault},
                      TKeyCase{"Space", 0x20, 0, false, None},
                      TKeyCase{"Tab", 0x09, 0, true, None}),
    [](const auto& info) { return info.param.Name; });

TEST(CentredOrigin, HalvesTheSpareRoomTruncating) {
  // The settings dialog's frame on common screens.
  EXPECT_EQ(CentredOrigin(1920, 217), 851);
  EXPECT_EQ(CentredOrigin(1920, 218), 851);
  EXPECT_EQ(CentredOrigin(1080, 179), 450);
  // A window larger than the screen starts left of it, truncating toward 0.
  EXPECT_EQ(CentredOrigin(200, 301), -50);
}

TEST(ScaleToDpi, ScalesInProportionRoundingHalfAway) {
  EXPECT_EQ(ScaleToDpi(201, 96), 201);
  EXPECT_EQ(ScaleToDpi(201, 144), 302);  // 301.5
  EXPECT_EQ(ScaleToDpi(140, 144), 210);
  EXPECT_EQ(ScaleToDpi(-11, 144), -17);  // -16.5
  EXPECT_EQ(ScaleToDpi(13, 120), 16);    // 16.25
  EXPECT_EQ(ScaleToDpi(25, 192), 50);
}

TEST(LayOutGlyphAndCaption, CentresThePictureAndCaptionFourPixelsApart) {
  // An OK button at 96 DPI: 90 x 25, an 18 x 18 picture, "OK" 15 x 13.
  const TGlyphLayout ok = LayOutGlyphAndCaption(90, 25, 18, 18, 15, 13, 4);
  EXPECT_EQ(ok.GlyphX, 27);
  EXPECT_EQ(ok.TextX, 27 + 18 + 4);
  EXPECT_EQ(ok.GlyphY, 4);
  EXPECT_EQ(ok.TextY, 6);
  // The pair's margins differ by at most one pixel.
  const int right = 90 - (ok.TextX + 15);
  EXPECT_LE(std::abs(ok.GlyphX - right), 1);
}

}  // namespace
}  // namespace forms
