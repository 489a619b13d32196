// vimb.scr /s on two monitors: a 1280 x 1024 one left of a 1920 x 1080
// primary, so the desktop reaches into negative coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "program_driver.h"
#include "wine_test_support.h"

namespace wine_testing {
namespace {

TEST(SaverTwoMonitorTest, CoversBothMonitorsRainsOnBothAndCentresTheBanner) {
  UseRealPixels();
  DeleteCompanyKey();
  ASSERT_EQ(::GetSystemMetrics(SM_CMONITORS), 2) << "needs the two-monitor display";
  MoveMouseTo(-1000, 10);  // over the banner: records nothing
  TVimbProcess saver;
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);

  RECT rect;
  ::GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, -1280);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right - rect.left, 3200);
  EXPECT_EQ(rect.bottom - rect.top, 1080);

  Pause(1500);
  const TScreenShot shot = TScreenShot::VirtualScreen();
  // Black everywhere the rain has not drawn: no background shows through.
  long left = 0;
  long right = 0;
  long unpainted = 0;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const std::uint32_t facePixel = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
  for (int y = 30; y < 1024; ++y) {
    for (int x = -1280; x < 1920; ++x) {
      const std::uint32_t p = shot.At(x, y);
      (x < 0 ? left : right) += p != 0;
      unpainted += p == facePixel;
    }
  }
  EXPECT_GT(left, 5000);
  EXPECT_GT(right, 5000);
  EXPECT_EQ(unpainted, 0);

  // The banner's text stands at the middle of the whole width, on the
  // left monitor: -1280 + 3200 / 2 = 320.
  int minX = INT_MAX;
  int maxX = INT_MIN;
  for (int y = 0; y < 30; ++y) {
    for (int x = -1280; x < 1920; ++x) {
      if (IsLime(shot.At(x, y))) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    }
  }
  ASSERT_LT(minX, maxX) << "no banner";
  EXPECT_NEAR((minX + maxX) / 2.0, 320, 12);

  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
  DeleteCompanyKey();
}

}  // namespace
}  // namespace wine_testing
