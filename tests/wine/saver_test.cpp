// vimb.scr /s on one 1920 x 1080 monitor, seen and driven as a user would:
// real input through the system's queue, real pixels read back from the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "saver_driver.h"
#include "wine_test_support.h"

namespace wine_testing {
namespace {

constexpr int BannerHeight = 30;

class SaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteCompanyKey();
    // Over the banner, where movement belongs to the strip and records nothing.
    MoveMouseTo(5, 5);
  }
  void TearDown() override { DeleteCompanyKey(); }
};

// Whether the tone of a lit rain pixel lies on the rain's colour line:
// red = green * 150 / 255, blue = green * 100 / 255, within rounding.
bool OnToneLine(std::uint32_t p) {
  const int g = GreenOf(p);
  return std::abs(RedOf(p) - g * 150 / 255) <= 2 && std::abs(BlueOf(p) - g * 100 / 255) <= 2;
}

TEST_F(SaverTest, CoversTheScreenTopmostBorderlessAndOwnedByTheTaskBarWindow) {
  TSaverProcess saver;
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);

  RECT rect;
  ::GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 1920);
  EXPECT_EQ(rect.bottom, 1080);
  const LONG style = ::GetWindowLongW(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER), 0);
  EXPECT_NE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  // One task-bar button, named with the application title: the window that
  // owns the saver, unowned itself and visible.
  HWND owner = ::GetWindow(window, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  wchar_t title[64] = {};
  ::GetWindowTextW(owner, title, 64);
  EXPECT_STREQ(title, ApplicationTitle);
  EXPECT_TRUE(::IsWindowVisible(owner));
  EXPECT_EQ(::GetWindow(owner, GW_OWNER), nullptr);
  EXPECT_EQ(::GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);

  Pause(300);
  EXPECT_FALSE(PointerShowing());

  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

TEST_F(SaverTest, RainFallsInTwelvePixelColumnsOnTheToneLine) {
  TSaverProcess saver;
  ASSERT_NE(saver.WaitForWindow(), nullptr);
  Pause(1500);
  const TScreenShot shot = TScreenShot::VirtualScreen();

  // The widest digit box: everything a glyph draw paints starts at its
  // column's left edge.
  HDC dc = ::GetDC(nullptr);
  HFONT font = ::CreateFontW(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 162, 0, 0, 0, 0, L"Tahoma");
  HGDIOBJ old = ::SelectObject(dc, font);
  int boxWidth = 0;
  for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
    SIZE size;
    ::GetTextExtentPoint32W(dc, &digit, 1, &size);
    boxWidth = std::max<int>(boxWidth, size.cx);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::ReleaseDC(nullptr, dc);
  ASSERT_GT(boxWidth, 4);
  ASSERT_LT(boxWidth, 12);

  long lit = 0;
  long outsideBox = 0;
  long offLine = 0;
  std::vector<int> litColumns(160);
  for (int y = BannerHeight; y < 1080; ++y) {
    for (int x = 0; x < 1920; ++x) {
      const std::uint32_t p = shot.At(x, y);
      if (p == 0) {
        continue;
      }
      ++lit;
      ++litColumns[x / 12];
      outsideBox += x % 12 >= boxWidth;
      offLine += !OnToneLine(p);
    }
  }
  EXPECT_GT(lit, 10000);
  EXPECT_EQ(outsideBox, 0);
  EXPECT_EQ(offLine, 0);
  // Every column has its drops.
  EXPECT_EQ(std::count(litColumns.begin(), litColumns.end(), 0), 0);

  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

}  // namespace
}  // namespace wine_testing
