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

  ExpectWindowAt(window, -1280, 0, 3200, 1080);

  Pause(1500);
  const TScreenShot shot = TScreenShot::VirtualScreen();
  // Black everywhere the rain has not drawn: no background shows through.
  long left = 0;
  long right = 0;
  long unpainted = 0;
  const std::uint32_t facePixel = ButtonFacePixel();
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

// Lays the display's monitors out with xrandr and waits until this process
// sees the new virtual screen. xrandr is a program of the host: Wine starts
// it as it is, but gives no handle to wait for it with, so the test waits
// for what it does.
void LayOutMonitors(const std::wstring& xrandrArguments, int virtualWidth) {
  // The left monitor may need the primary's mode first.
  std::wstring line = L"Z:\\bin\\sh -c \"xrandr --addmode DUMMY1 1920x1080 2>/dev/null; xrandr " +
                      xrandrArguments + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
  for (HANDLE handle : {process.hProcess, process.hThread}) {
    if (handle != nullptr) {
      ::CloseHandle(handle);
    }
  }
  for (int i = 0; i < 100 && ::GetSystemMetrics(SM_CXVIRTUALSCREEN) != virtualWidth; ++i) {
    Pause(100);
  }
  ASSERT_EQ(::GetSystemMetrics(SM_CXVIRTUALSCREEN), virtualWidth);
}

const wchar_t* const LeftMonitorSmall =
    L"--fb 3200x1080 --output DUMMY0 --mode 1920x1080 --pos 1280x0 --primary "
    L"--output DUMMY1 --mode 1280x1024 --pos 0x0";
const wchar_t* const LeftMonitorFullHd =
    L"--fb 3840x1080 --output DUMMY0 --mode 1920x1080 --pos 1920x0 --primary "
    L"--output DUMMY1 --mode 1920x1080 --pos 0x0";

class SaverDisplayChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseRealPixels();
    DeleteCompanyKey();
    ASSERT_EQ(::GetSystemMetrics(SM_CMONITORS), 2) << "needs the two-monitor display";
  }
  void TearDown() override {
    LayOutMonitors(LeftMonitorSmall, 3200);
    DeleteCompanyKey();
  }
};

// A monitor that changes while the saver runs is covered too: the window
// takes the new layout's rectangle and the rain its whole area.
TEST_F(SaverDisplayChangeTest, CoversTheNewLayoutAndRainsOnAllOfIt) {
  MoveMouseTo(-1000, 10);  // over the banner: records nothing
  TVimbProcess saver;
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);
  Pause(300);

  // The left monitor grows to 1920 x 1080: the desktop now starts at -1920.
  LayOutMonitors(LeftMonitorFullHd, 3840);
  // Wine sends no WM_DISPLAYCHANGE of its own; the saver's process may also
  // see the new layout a moment after this one, so ask until it covers it.
  for (int i = 0; i < 50; ++i) {
    ::SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(3840, 1080));
    RECT rect;
    ::GetWindowRect(window, &rect);
    if (rect.left == -1920) {
      break;
    }
    Pause(100);
  }
  ExpectWindowAt(window, -1920, 0, 3840, 1080);

  Pause(1500);
  const TScreenShot shot = TScreenShot::VirtualScreen();
  const std::uint32_t facePixel = ButtonFacePixel();
  long newStrip = 0;   // left of where the old layout began
  long rightmost = 0;  // the primary's last 640 pixels
  long unpainted = 0;
  for (int y = 30; y < 1080; ++y) {
    for (int x = -1920; x < 1920; ++x) {
      const std::uint32_t p = shot.At(x, y);
      newStrip += x < -1280 && p != 0;
      rightmost += x >= 1280 && p != 0;
      unpainted += p == facePixel;
    }
  }
  EXPECT_GT(newStrip, 2000);
  EXPECT_GT(rightmost, 2000);
  EXPECT_EQ(unpainted, 0);
  EXPECT_TRUE(saver.Running());

  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

}  // namespace
}  // namespace wine_testing
