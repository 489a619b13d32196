// vimb.scr /s on one 1920 x 1080 monitor, seen and driven as a user would:
// real input through the system's queue, real pixels read back from the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "forms/handles.h"
#include "program_driver.h"
#include "wine_test_support.h"

namespace wine_testing {
namespace {

constexpr int BannerHeight = 30;

class SaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseRealPixels();
    DeleteCompanyKey();
    // Over the banner, where movement belongs to the strip and records nothing.
    MoveMouseTo(5, 5);
  }
  void TearDown() override {
    DeleteCompanyKey();
    SetLogPixels(96);
  }
};

// Whether the tone of a lit rain pixel lies on the rain's colour line:
// red = green * 150 / 255, blue = green * 100 / 255, within rounding.
bool OnToneLine(std::uint32_t p) {
  const int g = GreenOf(p);
  return std::abs(RedOf(p) - g * 150 / 255) <= 2 && std::abs(BlueOf(p) - g * 100 / 255) <= 2;
}

void ExpectCoversTheScreen(HWND window) {
  ExpectWindowAt(window, 0, 0, 1920, 1080);
}

TEST_F(SaverTest, CoversTheScreenTopmostBorderlessAndOwnedByTheTaskBarWindow) {
  TVimbProcess saver;
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);
  ExpectCoversTheScreen(window);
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

// The widest digit box of the rain's font: everything a glyph draw paints
// starts at its column's left edge and ends within this.
int DigitBoxWidth() {
  HDC dc = ::GetDC(nullptr);
  HFONT font = ::CreateFontW(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 162, 0, 0, 0, 0, L"Tahoma");
  HGDIOBJ old = ::SelectObject(dc, font);
  int width = 0;
  for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
    SIZE size;
    ::GetTextExtentPoint32W(dc, &digit, 1, &size);
    width = std::max<int>(width, size.cx);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::ReleaseDC(nullptr, dc);
  return width;
}

// Rain below the banner of a 1920 x 1080 screen: in every 12-pixel column,
// only within the column's digit box, every pixel on the tone line.
void ExpectRainInColumnsOnTheToneLine(const TScreenShot& shot) {
  const int boxWidth = DigitBoxWidth();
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
  // Every column has its drops. A drop of brightness 0 paints black on
  // black, and both drops of a column can be so: about one column in 8,000
  // is dark after 1.5 s at 1080 rows (simulated), so a run has a dark column
  // one time in fifty. Five dark columns at once come less often than once
  // in 10^10 runs; columns left without drops show as soon as five are.
  EXPECT_LT(std::count(litColumns.begin(), litColumns.end(), 0), 5);
}

TEST_F(SaverTest, RainFallsInTwelvePixelColumnsOnTheToneLine) {
  TVimbProcess saver;
  ASSERT_NE(saver.WaitForWindow(), nullptr);
  Pause(1500);
  ExpectRainInColumnsOnTheToneLine(TScreenShot::VirtualScreen());
  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

// At 150 % the window still covers the monitor in real pixels and the cells
// stay 12 x 16: nothing is stretched.
TEST_F(SaverTest, AtHighDpiCoversInRealPixelsWithTheSameCells) {
  SetLogPixels(144);
  TVimbProcess saver;
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);
  ExpectCoversTheScreen(window);
  Pause(1500);
  ExpectRainInColumnsOnTheToneLine(TScreenShot::VirtualScreen());
  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

// The rain's pace: one step every 50 ms. A band of rows across the screen
// changes on every step (some drop paints there every time), so the gaps
// between its changes are the steps' intervals, as long as the test reads
// the band often enough to miss none. On a busy machine its reads come late
// and it may see two steps as one, but never more changes than steps: the
// gaps are timed only where the reads came at most 40 ms apart, and the
// number of changes holds at any speed. The steps' timer on the saver's own
// clock: SaverWindowTest.TicksEvery50MsAndNotAtAllWithTheDisplaysOff.
TEST_F(SaverTest, RainStepsTwentyTimesASecond) {
  TVimbProcess saver;
  ASSERT_NE(saver.WaitForWindow(), nullptr);
  Pause(500);
  const RECT band{0, 320, 1920, 320 + 8 * 16};
  // When each change was first seen, and whether every read since the one
  // before came quickly.
  struct TChange {
    double Seen;
    bool Watched;
  };
  std::vector<TChange> changes;
  TScreenShot last(band);
  const double start = saver.ElapsedMs();
  double lastAsked = start;
  bool watched = true;
  constexpr double WatchedMs = 6000;
  while (saver.ElapsedMs() < start + WatchedMs) {
    const double asked = saver.ElapsedMs();
    TScreenShot now(band);
    const double answered = saver.ElapsedMs();
    watched = watched && answered - lastAsked <= 40;
    lastAsked = asked;
    if (!now.SamePixels(last)) {
      changes.push_back({answered, watched});
      watched = true;
      last = std::move(now);
    }
  }
  ASSERT_GE(changes.size(), 2u) << "the rain does not step";
  // Never faster: at most one step every 50 ms over the six seconds.
  EXPECT_LE(changes.size(), WatchedMs / 50 + 2);
  std::vector<double> gaps;
  for (std::size_t i = 1; i < changes.size(); ++i) {
    if (changes[i].Watched && changes[i - 1].Watched) {
      gaps.push_back(changes[i].Seen - changes[i - 1].Seen);
    }
  }
  if (gaps.size() >= 20) {
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_NEAR(gaps[gaps.size() / 2], 50, 8);
    std::printf("%zu gaps timed, typical %.0f ms\n", gaps.size(), gaps[gaps.size() / 2]);
  } else {
    std::printf("%zu gaps timed: too few reads came quickly to time the steps\n", gaps.size());
  }

  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

// Losing the foreground ends the saver: another program's window (a
// reminder, a chat window) that comes to the front would otherwise take the
// key meant to wake the screen, and the saver would stay.
TEST_F(SaverTest, EndsWhenAnotherProgramTakesTheForeground) {
  TVimbProcess saver;
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);
  Pause(500);
  ASSERT_EQ(::GetForegroundWindow(), window);

  forms::unique_hwnd reminder(::CreateWindowExW(0, L"STATIC", L"Reminder",
                                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300,
                                                200, nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(reminder, nullptr);
  ::SetForegroundWindow(reminder.get());
  Pause(100);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

// The saver window itself has the keyboard focus from the start, not the
// banner: every key reaches it.
TEST_F(SaverTest, TakesTheKeyboardFocusAsItShows) {
  TVimbProcess saver;
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);
  Pause(200);
  EXPECT_EQ(FocusOf(window), window);
  PressKey(VK_ESCAPE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

// The system asks the foreground window to start the screen saver when the
// idle time comes round again; the running saver keeps the request to itself
// and goes on.
TEST_F(SaverTest, GoesOnWhenTheSystemAsksForTheScreenSaverAgain) {
  TVimbProcess saver;
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);
  Pause(300);
  ::PostMessageW(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  EXPECT_FALSE(saver.WaitForExit(600).has_value()) << "closed";
  EXPECT_TRUE(::IsWindowVisible(window));
  PressKey(VK_ESCAPE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

// A monitor left of the others came back while the saver ran: the window
// now starts 1280 pixels further left, so the still pointer's next client
// position is 1280 pixels further right. That is no movement; a real one
// afterwards still counts from there.
TEST_F(SaverTest, AMonitorChangeStartsThePointerRuleAfresh) {
  TVimbProcess saver;
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);
  Pause(300);
  const auto moveTo = [window](int x, int y) {
    ::PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  };
  moveTo(960, 540);
  ::PostMessageW(window, WM_DISPLAYCHANGE, 24, MAKELPARAM(1920, 1080));
  moveTo(960 + 1280, 540);
  EXPECT_FALSE(saver.WaitForExit(600).has_value()) << "closed on the jump";
  moveTo(960 + 1280 + 3, 540);
  EXPECT_FALSE(saver.WaitForExit(600).has_value()) << "closed on a 3-pixel move";
  moveTo(960 + 1280 + 20, 540);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

// Input while the banner is still up (its first three seconds). The pointer
// starts over the banner, where it records no position.
struct TInputCase {
  const char* Name;
  std::function<void()> Act;
  bool Closes;
  friend void PrintTo(const TInputCase& c, std::ostream* os) { *os << c.Name; }
};

constexpr int MidX = 960;
constexpr int MidY = 540;

class SaverInputTest : public SaverTest, public ::testing::WithParamInterface<TInputCase> {};

TEST_P(SaverInputTest, ClosesWithStatusZeroOnlyWhenItShould) {
  TVimbProcess saver;
  ASSERT_NE(saver.WaitForWindow(), nullptr);
  Pause(300);
  GetParam().Act();
  if (GetParam().Closes) {
    EXPECT_EQ(saver.WaitForExit(5000), 0u);
    return;
  }
  EXPECT_FALSE(saver.WaitForExit(600).has_value()) << "closed";
  // Still listening: a key ends it.
  PressKey(VK_ESCAPE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SaverInputTest,
    ::testing::Values(TInputCase{"Tab", [] { PressKey(VK_TAB); }, true},
                      TInputCase{"LoneShift", [] { PressKey(VK_SHIFT); }, true},
                      TInputCase{"LoneCtrl", [] { PressKey(VK_CONTROL); }, true},
                      TInputCase{"LoneAlt", [] { PressKey(VK_MENU); }, true},
                      TInputCase{"F10", [] { PressKey(VK_F10); }, true},
                      TInputCase{"Letter", [] { PressKey('A'); }, true},
                      TInputCase{"LeftPress",
                                 [] {
                                   MoveMouseTo(MidX, MidY);
                                   PressButton(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
                                 },
                                 true},
                      TInputCase{"RightPress",
                                 [] {
                                   MoveMouseTo(MidX, MidY);
                                   PressButton(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
                                 },
                                 true},
                      TInputCase{"MiddlePress",
                                 [] {
                                   MoveMouseTo(MidX, MidY);
                                   PressButton(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
                                 },
                                 true},
                      TInputCase{"Move11",
                                 [] {
                                   MoveMouseTo(MidX, MidY);
                                   MoveMouseTo(MidX + 10, MidY + 10);
                                   MoveMouseTo(MidX + 11, MidY);
                                 },
                                 true},
                      TInputCase{"Move10",
                                 [] {
                                   MoveMouseTo(MidX, MidY);
                                   MoveMouseTo(MidX + 10, MidY + 10);
                                   MoveMouseTo(MidX - 10, MidY - 10);
                                   MoveMouseTo(MidX + 10, MidY);
                                 },
                                 false},
                      TInputCase{"Wheel",
                                 [] {
                                   MoveMouseTo(MidX, MidY);
                                   TurnWheel();
                                 },
                                 false},
                      TInputCase{"MoveOverBanner",
                                 [] {
                                   MoveMouseTo(900, 15);
                                   MoveMouseTo(1500, 25);
                                 },
                                 false},
                      TInputCase{"PressesOverBanner",
                                 [] {
                                   MoveMouseTo(900, 15);
                                   PressButton(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
                                   PressButton(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
                                   PressButton(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
                                 },
                                 false},
                      // A left press on the banner keeps the mouse there until release.
                      TInputCase{"DragFromBanner",
                                 [] {
                                   MoveMouseTo(900, 15);
                                   PressButton(MOUSEEVENTF_LEFTDOWN, 0);
                                   MoveMouseTo(900, 600);
                                   MoveMouseTo(300, 900);
                                   PressButton(MOUSEEVENTF_LEFTUP, 0);
                                 },
                                 false}),
    [](const auto& info) { return info.param.Name; });

// Lime pixels in the top strip, and where they lie.
struct TBannerSeen {
  int Lime = 0;
  int MinX = INT_MAX;
  int MaxX = INT_MIN;
  int MinY = INT_MAX;
  int MaxY = INT_MIN;
  bool Shows() const { return Lime > 100; }
};

TBannerSeen LookAtBanner(const RECT& window) {
  const TScreenShot strip({window.left, 0, window.right, BannerHeight});
  TBannerSeen seen;
  for (int y = 0; y < BannerHeight; ++y) {
    for (int x = window.left; x < window.right; ++x) {
      if (IsLime(strip.At(x, y))) {
        ++seen.Lime;
        seen.MinX = std::min(seen.MinX, x);
        seen.MaxX = std::max(seen.MaxX, x);
        seen.MinY = std::min(seen.MinY, y);
        seen.MaxY = std::max(seen.MaxY, y);
      }
    }
  }
  return seen;
}

// How wide the banner's caption is in its font: MS Sans Serif, letters 32
// pixels high.
int CaptionWidth() {
  const std::wstring caption = L"< < < www.quendix.example > > >";
  HDC dc = ::GetDC(nullptr);
  HFONT font = ::CreateFontW(-32, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             L"MS Sans Serif");
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::ReleaseDC(nullptr, dc);
  return size.cx;
}

TEST_F(SaverTest, BannerShowsCentredThenBlinksTwiceAndGoesAfterFourSeconds) {
  TVimbProcess saver;
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);
  const double found = saver.ElapsedMs();
  RECT rect;
  ::GetWindowRect(window, &rect);

  // The first paint follows the window's showing.
  TBannerSeen first = LookAtBanner(rect);
  while (!first.Shows() && saver.ElapsedMs() < found + 2000) {
    first = LookAtBanner(rect);
  }
  ASSERT_TRUE(first.Shows());
  // Once painted: letters 32 pixels high fill the strip from top to bottom,
  // and the caption is as wide as such letters make it.
  Pause(300);
  // The last time the strip was asked for and still showed.
  double lastAsked = saver.ElapsedMs();
  const TBannerSeen painted = LookAtBanner(rect);
  ASSERT_TRUE(painted.Shows()) << "hidden " << lastAsked - found
                               << " ms after the window was found";
  EXPECT_NEAR((painted.MinX + painted.MaxX) / 2.0, 960, 12);
  EXPECT_LE(painted.MinY, 4);
  EXPECT_EQ(painted.MaxY, BannerHeight - 1);
  // The whole caption: its lime spans its width in that font, within the
  // first and last letters' side bearings.
  EXPECT_NEAR(painted.MaxX - painted.MinX + 1, CaptionWidth(), 8)
      << painted.MinX << " to " << painted.MaxX;
  // Behind the letters the strip is black: only greens in it.
  const TScreenShot shown({rect.left, 0, rect.right, BannerHeight});
  for (int y = 0; y < BannerHeight; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const std::uint32_t p = shown.At(x, y);
      ASSERT_TRUE(RedOf(p) == 0 && BlueOf(p) == 0) << "not black at " << x << ", " << y;
    }
  }
  // The text is clipped at the strip's lower edge.
  const TScreenShot below({0, BannerHeight, 1920, BannerHeight + 20});
  for (int y = BannerHeight; y < BannerHeight + 20; ++y) {
    for (int x = 0; x < 1920; ++x) {
      ASSERT_FALSE(IsLime(below.At(x, y))) << x << ", " << y;
    }
  }

  // Each change of the strip, bracketed by what the test knows however late
  // it looks: it came after the last read that still showed the old state
  // was asked for, and before the first read that showed the new one
  // returned (milliseconds since the process started). On a busy machine the
  // brackets widen; they never exclude the program's own time. Watched past
  // 6.4 s after the window was found, when a blink's timer left running
  // would show it again.
  struct TChange {
    bool Shows;
    double After;
    double Before;
  };
  std::vector<TChange> changes;
  bool shows = true;
  while (saver.ElapsedMs() < found + 6800) {
    const double asked = saver.ElapsedMs();
    const bool now = LookAtBanner(rect).Shows();
    if (now != shows) {
      changes.push_back({now, lastAsked, saver.ElapsedMs()});
      shows = now;
    }
    lastAsked = asked;
    ::Sleep(5);
  }
  ASSERT_EQ(changes.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(changes[i].Shows, i % 2 == 1) << i;
  }
  // Timers count from the window's creation: after the process started and
  // before the window was found, so the strip hides no sooner than 3.0 s
  // after the start, and not much later than 3.0 s after the window was
  // found.
  EXPECT_GE(changes[0].Before, 2990);
  EXPECT_LT(changes[0].After - found, 3150);
  // Then shown at 3.2, hidden at 3.5, shown at 3.7 and hidden for good at
  // 4.0: each time between two changes, as far as the brackets tell it,
  // may be that long.
  const double gaps[] = {200, 300, 200, 300};
  for (std::size_t i = 0; i < 4; ++i) {
    const double shortest = changes[i + 1].After - changes[i].Before;
    const double longest = changes[i + 1].Before - changes[i].After;
    EXPECT_LT(shortest, gaps[i] + 80) << "step " << i << " lasted " << shortest << "-" << longest;
    EXPECT_GT(longest, gaps[i] - 80) << "step " << i << " lasted " << shortest << "-" << longest;
  }

  // The rain takes over the strip's area once it is gone.
  const TScreenShot strip({0, 0, 1920, BannerHeight});
  int rain = 0;
  for (int y = 0; y < BannerHeight; ++y) {
    for (int x = 0; x < 1920; ++x) {
      const std::uint32_t p = strip.At(x, y);
      rain += p != 0 && !IsLime(p) && OnToneLine(p);
    }
  }
  EXPECT_GT(rain, 200);
  EXPECT_EQ(LookAtBanner(rect).Lime, 0);

  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

// Which digit a 12 x 16 cell shows, told by the shapes the saver's font
// gives: Tahoma, character set 162, 16 pixels high, drawn at the cell's
// top-left corner.
class TDigitReader {
 public:
  TDigitReader() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 12;
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HFONT font = ::CreateFontW(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 162, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::SetTextColor(dc, RGB(0, 255, 0));
    ::SetBkColor(dc, RGB(0, 0, 0));
    ::SetBkMode(dc, OPAQUE);
    for (int digit = 0; digit < 10; ++digit) {
      const RECT all{0, 0, 12, 16};
      ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
      const wchar_t text = static_cast<wchar_t>(L'0' + digit);
      ::ExtTextOutW(dc, 0, 0, 0, nullptr, &text, 1, nullptr);
      ::GdiFlush();
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      for (int i = 0; i < 12 * 16; ++i) {
        FShapes[digit][i] = GreenOf(pixels[i]) >= 255 / 3;
      }
    }
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(font);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }

  // What cell (col, row) shows: bright enough to tell or not, and the digit
  // whose shape it has (-1 for none).
  struct TCell {
    bool Bright = false;
    int Digit = -1;
  };
  TCell Read(const TScreenShot& shot, int col, int row) const {
    int brightest = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 12; ++x) {
        brightest = std::max(brightest, GreenOf(shot.At(col * 12 + x, row * 16 + y)));
      }
    }
    if (brightest < 90) {
      return {};
    }
    int best = -1;
    int bestMisses = INT_MAX;
    for (int digit = 0; digit < 10; ++digit) {
      int misses = 0;
      for (int i = 0; i < 12 * 16; ++i) {
        const bool lit = GreenOf(shot.At(col * 12 + i % 12, row * 16 + i / 12)) * 3 >= brightest;
        misses += lit != FShapes[digit][i];
      }
      if (misses < bestMisses) {
        best = digit;
        bestMisses = misses;
      }
    }
    return {true, bestMisses <= 2 ? best : -1};
  }

 private:
  bool FShapes[10][12 * 16] = {};
};

struct TGlyphCase {
  const char* Name;
  std::string StoredType;
  bool DigitsBeyondOne;
  friend void PrintTo(const TGlyphCase& c, std::ostream* os) { *os << c.Name; }
};

class SaverGlyphTest : public SaverTest, public ::testing::WithParamInterface<TGlyphCase> {};

TEST_P(SaverGlyphTest, DrawsTheStoredGlyphSet) {
  if (!GetParam().StoredType.empty()) {
    StoreType(REG_SZ, GetParam().StoredType);
  }
  TVimbProcess saver;
  ASSERT_NE(saver.WaitForWindow(), nullptr);
  const TDigitReader reader;
  int seen[10] = {};
  int bright = 0;
  int shapeless = 0;
  for (int frame = 0; frame < 5; ++frame) {
    Pause(500);
    const TScreenShot shot = TScreenShot::VirtualScreen();
    // Rows clear of the banner, down to the last whole row.
    for (int row = 2; row < 1080 / 16; ++row) {
      for (int col = 0; col < 1920 / 12; ++col) {
        const TDigitReader::TCell cell = reader.Read(shot, col, row);
        bright += cell.Bright;
        if (cell.Digit >= 0) {
          ++seen[cell.Digit];
        } else {
          shapeless += cell.Bright;
        }
      }
    }
  }
  // A cell drawn again shows only its last glyph: each draw paints its black
  // box first, so no earlier glyph shows through (two digits over each other
  // have no digit's shape).
  EXPECT_LT(shapeless, bright / 100) << shapeless << " of " << bright << " bright cells";
  // Plenty of cells read clearly, and 0 and 1 among them in every set.
  EXPECT_GT(std::accumulate(seen, seen + 10, 0), 500);
  EXPECT_GT(seen[0], 50);
  EXPECT_GT(seen[1], 50);
  const int beyondOne = std::accumulate(seen + 2, seen + 10, 0);
  if (GetParam().DigitsBeyondOne) {
    for (int digit = 2; digit < 10; ++digit) {
      EXPECT_GT(seen[digit], 20) << digit;
    }
  } else {
    EXPECT_EQ(beyondOne, 0);
  }

  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

using namespace std::string_literals;
INSTANTIATE_TEST_SUITE_P(Types, SaverGlyphTest,
                         ::testing::Values(TGlyphCase{"Integers", "1\0"s, true},
                                           TGlyphCase{"Bits", "0\0"s, false},
                                           TGlyphCase{"Absent", "", false},
                                           TGlyphCase{"OneBlank", "1 \0"s, false}),
                         [](const auto& info) { return info.param.Name; });

// A setting of the wrong kind: the error box, then a window at its design
// size that draws no rain, keeps the pointer, and still closes on a key.
TEST_F(SaverTest, SettingOfTheWrongKindShowsTheErrorThenStillRuns) {
  using namespace std::string_literals;
  StoreType(REG_DWORD, "\1\0\0\0"s);
  MoveMouseTo(100, 100);
  TVimbProcess saver;
  HWND box = WaitForTopWindow(L"#32770", ApplicationTitle);
  ASSERT_NE(box, nullptr);
  wchar_t text[128] = {};
  ::GetDlgItemTextW(box, 0xFFFF, text, 128);
  EXPECT_STREQ(text, L"Invalid data type for 'Type'");
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);

  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);
  RECT rect;
  ::GetWindowRect(window, &rect);
  EXPECT_EQ(rect.right - rect.left, 527);
  EXPECT_EQ(rect.bottom - rect.top, 208);
  Pause(500);
  // Below the banner, only the window's button-face background.
  const TScreenShot shot(rect);
  const std::uint32_t facePixel = ButtonFacePixel();
  EXPECT_EQ(shot.At(rect.left + 260, rect.top + 150), facePixel);
  EXPECT_EQ(shot.At(rect.right - 1, rect.bottom - 1), facePixel);
  EXPECT_TRUE(PointerShowing());
  EXPECT_TRUE(saver.Running());
  // A new size draws nothing either: there is no surface to draw on.
  ::SetWindowPos(window, nullptr, 0, 0, 600, 300, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  Pause(300);
  EXPECT_TRUE(saver.Running());
  ::GetWindowRect(window, &rect);
  EXPECT_EQ(TScreenShot(rect).At(rect.right - 1, rect.bottom - 1), facePixel);

  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
}

}  // namespace
}  // namespace wine_testing
