// vimb.scr /c: the settings dialog driven as a user would, with real input,
// the real registry, and a recorder standing in for the web browser.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialog_layout.h"
#include "forms/handles.h"
#include "program_driver.h"
#include "wine_test_support.h"

namespace wine_testing {
namespace {

using namespace std::string_literals;

constexpr const char* HomePage = "http://www.quendix.example/";

std::wstring RecorderLog() {
  return ProgramFolder() + L"opened-urls.txt";
}

// What the "browser" was asked to open, oldest first: the address and the
// show command of its first window.
struct TOpened {
  std::string Url;
  int ShowCommand = -1;
};

std::vector<TOpened> OpenedUrls() {
  std::vector<TOpened> opened;
  std::ifstream log{std::filesystem::path(RecorderLog())};
  for (TOpened entry; log >> entry.Url >> entry.ShowCommand;) {
    opened.push_back(entry);
  }
  return opened;
}

// http addresses go to the recorder instead of a browser.
void RedirectHttpToRecorder() {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\http\\shell\\open\\command",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  forms::unique_hkey owner(key);
  const std::wstring command = L"\"" + ProgramFolder() + L"url_recorder.exe\" \"%1\"";
  ASSERT_EQ(
      ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
      ERROR_SUCCESS);
}

// The stored Type: its kind and bytes, or nothing when there is none.
struct TStored {
  DWORD Kind = 0;
  std::string Data;
  friend bool operator==(const TStored&, const TStored&) = default;
  friend void PrintTo(const TStored& s, std::ostream* os) {
    *os << "kind " << s.Kind << " \"" << s.Data << "\"";
  }
};

std::optional<TStored> ReadStoredType() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  forms::unique_hkey owner(key);
  char data[64] = {};
  DWORD size = sizeof data;
  DWORD kind = 0;
  if (::RegQueryValueExA(key, "Type", nullptr, &kind, reinterpret_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return TStored{kind, std::string(data, size)};
}

const TStored StoredBits{REG_SZ, "0\0"s};
const TStored StoredIntegers{REG_SZ, "1\0"s};

// A push button of the dialog by caption.
HWND Button(HWND dialog, const wchar_t* caption) {
  return ::FindWindowExW(dialog, nullptr, L"BUTTON", caption);
}

HWND Label(HWND dialog) {
  return ::FindWindowExW(dialog, nullptr, L"TLabel", nullptr);
}

bool SameRect(const RECT& a, const RECT& b) {
  return ::EqualRect(&a, &b) != FALSE;
}

void ClickAt(POINT at, DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP) {
  MoveMouseTo(at.x, at.y);
  PressButton(down, up);
}

void PressWith(WORD modifier, WORD key) {
  INPUT inputs[4] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
  }
  inputs[0].ki.wVk = modifier;
  inputs[1].ki.wVk = key;
  inputs[2].ki.wVk = key;
  inputs[2].ki.dwFlags = KEYEVENTF_KEYUP;
  inputs[3].ki.wVk = modifier;
  inputs[3].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(::SendInput(4, inputs, sizeof(INPUT)), 4u);
}

// The columns of a screen area that hold dark ink.
std::vector<bool> DarkColumns(const TScreenShot& shot, const RECT& area) {
  std::vector<bool> dark(area.right - area.left);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const std::uint32_t p = shot.At(x, y);
      if (RedOf(p) < 80 && GreenOf(p) < 80 && BlueOf(p) < 80) {
        dark[x - area.left] = true;
      }
    }
  }
  return dark;
}

// Where the ink of `text` drawn in Tahoma of `height`, black on white, lies:
// its first and last columns, counted from where the text is drawn.
struct TInk {
  int First = 0;
  int Last = -1;
  int Width() const { return Last - First + 1; }
};

TInk InkOf(const wchar_t* text, int height) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 300, 60);
  HFONT font =
      ::CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  const RECT all{0, 0, 300, 60};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::TextOutW(dc, 10, 10, text, static_cast<int>(std::wcslen(text)));
  int first = INT_MAX;
  int last = INT_MIN;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 300; ++x) {
      if (GetRValue(::GetPixel(dc, x, y)) < 80) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(font);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return first <= last ? TInk{first - 10, last - 10} : TInk{};
}

// The "Integers" item's caption as it shows: the last run of dark columns
// (runs are parted by four clear columns; a dark radio circle is its own run).
int IntegersInkWidth(HWND dialog) {
  HWND item = RadioButtons(dialog)[1];
  RECT rect;
  ::GetWindowRect(item, &rect);
  const std::vector<bool> dark = DarkColumns(TScreenShot(rect), rect);
  int last = static_cast<int>(dark.size()) - 1;
  while (last >= 0 && !dark[last]) {
    --last;
  }
  if (last < 0) {
    return 0;
  }
  // Walk left until four clear columns in a row end the run.
  int first = last;
  for (int x = last - 1, clear = 0; x >= 0 && clear < 4; --x) {
    if (dark[x]) {
      first = x;
      clear = 0;
    } else {
      ++clear;
    }
  }
  return last - first + 1;
}

class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseRealPixels();
    DeleteCompanyKey();
    ::DeleteFileW(RecorderLog().c_str());
    MoveMouseTo(5, 5);
  }
  void TearDown() override {
    DeleteCompanyKey();
    SetLogPixels(96);
  }
};

// Each way of starting the dialog.
class DialogSwitchTest : public SettingsDialogTest,
                         public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(DialogSwitchTest, OpensTheDialog) {
  TVimbProcess dialog(GetParam());
  ASSERT_NE(dialog.WaitForWindow(DialogClass, DialogCaption), nullptr);
  Pause(200);
  PressKey(VK_ESCAPE);
  EXPECT_EQ(dialog.WaitForExit(5000), 0u);
}

INSTANTIATE_TEST_SUITE_P(Switches, DialogSwitchTest,
                         ::testing::Values(L"/c", L"/c:1234", L"/config", L"\"/c\" /s"),
                         [](const auto& info) { return "Switch" + std::to_string(info.index); });

TEST_F(SettingsDialogTest, IsASizeableDialogOwnedByTheTaskBarWindow) {
  TVimbProcess program(L"/c");
  HWND dialog = program.WaitForWindow(DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);
  const LONG style = ::GetWindowLongW(dialog, GWL_STYLE);
  EXPECT_NE(style & WS_THICKFRAME, 0);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);

  HWND owner = ::GetWindow(dialog, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  wchar_t title[64] = {};
  ::GetWindowTextW(owner, title, 64);
  EXPECT_STREQ(title, ApplicationTitle);
  EXPECT_TRUE(::IsWindowVisible(owner));
  Pause(200);
  PressKey(VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(5000), 0u);
}

// The arrow keys move the choice within the radio group and never carry the
// focus out of it onto the buttons.
TEST_F(SettingsDialogTest, ArrowKeysKeepTheFocusAndTheChoiceInTheGroup) {
  TVimbProcess program(L"/c");
  HWND dialog = program.WaitForWindow(DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);
  Pause(200);
  const std::vector<HWND> items = RadioButtons(dialog);
  ASSERT_EQ(items.size(), 2u);
  // The group ends with its last item: the dialog's walk through it wraps
  // around there, both ways.
  EXPECT_EQ(::GetNextDlgGroupItem(dialog, items[1], FALSE), items[0]);
  EXPECT_EQ(::GetNextDlgGroupItem(dialog, items[0], TRUE), items[1]);

  for (const WORD key : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_UP, VK_UP, VK_LEFT}) {
    PressKey(key);
    Pause(100);
    const HWND focus = FocusOf(dialog);
    const int checked = CheckedItem(dialog);
    ASSERT_TRUE(checked == 0 || checked == 1) << key;
    EXPECT_EQ(focus, items[checked]) << key;
  }
  // The choice the keys left is the one OK stores.
  PressKey(VK_RETURN);
  EXPECT_EQ(program.WaitForExit(5000), 0u);
}

// Where everything lies at a DPI setting: laid out at 96 DPI, in proportion
// at others.
struct TLayoutCase {
  const char* Name;
  DWORD Dpi;
  const TDialogLayout* Layout;
  friend void PrintTo(const TLayoutCase& c, std::ostream* os) { *os << c.Name; }
};

class DialogLayoutTest : public SettingsDialogTest,
                         public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(DialogLayoutTest, LaysOutEverythingForTheDpiAndCentresTheFrame) {
  SetLogPixels(GetParam().Dpi);
  const TDialogLayout& c = *GetParam().Layout;
  TVimbProcess program(L"/c");
  HWND dialog = program.WaitForWindow(DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);

  RECT client;
  ::GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, c.Client.cx);
  EXPECT_EQ(client.bottom, c.Client.cy);
  RECT frame;
  ::GetWindowRect(dialog, &frame);
  EXPECT_EQ(frame.left, (1920 - (frame.right - frame.left)) / 2);
  EXPECT_EQ(frame.top, (1080 - (frame.bottom - frame.top)) / 2);

  const RECT label = PlaceIn(dialog, Label(dialog));
  EXPECT_EQ(label.right - label.left, c.Client.cx);
  EXPECT_EQ(label.bottom - label.top, c.LabelHeight);
  EXPECT_TRUE(SameRect(PlaceIn(dialog, ::FindWindowExW(dialog, nullptr, L"TRadioGroup", nullptr)),
                       c.Group));
  EXPECT_TRUE(SameRect(PlaceIn(dialog, Button(dialog, L"OK")), c.Ok));
  EXPECT_TRUE(SameRect(PlaceIn(dialog, Button(dialog, L"Cancel")), c.Cancel));
  // The controls' font: Tahoma of the scaled height, as it shows.
  Pause(300);
  EXPECT_EQ(IntegersInkWidth(dialog), InkOf(L"Integers", c.FontHeight).Width());
  // The link line is black across its band behind its lime letters: only greens.
  RECT band;
  ::GetWindowRect(Label(dialog), &band);
  const TScreenShot shot(band);
  for (int y = band.top; y < band.bottom; ++y) {
    for (int x = band.left; x < band.right; ++x) {
      const std::uint32_t p = shot.At(x, y);
      ASSERT_TRUE(RedOf(p) == 0 && BlueOf(p) == 0) << "not black at " << x << ", " << y;
    }
  }
  PressKey(VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(5000), 0u);
}

INSTANTIATE_TEST_SUITE_P(Dpi, DialogLayoutTest,
                         ::testing::Values(TLayoutCase{"At96", 96, &DialogAt96},
                                           TLayoutCase{"At144", 144, &DialogAt144}),
                         [](const auto& info) { return info.param.Name; });

struct TPreselectCase {
  const char* Name;
  std::optional<std::string> Stored;
  int Item;
  friend void PrintTo(const TPreselectCase& c, std::ostream* os) { *os << c.Name; }
};

class PreselectTest : public SettingsDialogTest,
                      public ::testing::WithParamInterface<TPreselectCase> {};

// The stored choice is checked and has the keyboard focus, so the arrow keys
// and Space work before any Tab.
TEST_P(PreselectTest, ShowsTheStoredChoiceWithTheFocus) {
  if (GetParam().Stored) {
    StoreType(REG_SZ, *GetParam().Stored);
  }
  TVimbProcess program(L"/c");
  HWND dialog = program.WaitForWindow(DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);
  const int checked = CheckedItem(dialog);
  ASSERT_EQ(checked, GetParam().Item);
  // The user reads the choice: "Bits" first, "Integers" second.
  wchar_t caption[32] = {};
  ::GetWindowTextW(RadioButtons(dialog)[checked], caption, 32);
  EXPECT_STREQ(caption, checked == 0 ? L"Bits" : L"Integers");
  Pause(200);
  const std::vector<HWND> items = RadioButtons(dialog);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(FocusOf(dialog), items[GetParam().Item]);
  PressKey(VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(5000), 0u);
}

INSTANTIATE_TEST_SUITE_P(Stored, PreselectTest,
                         ::testing::Values(TPreselectCase{"Absent", std::nullopt, 0},
                                           TPreselectCase{"Zero", "0\0"s, 0},
                                           TPreselectCase{"One", "1\0"s, 1},
                                           TPreselectCase{"ZeroOne", "01\0"s, 0}),
                         [](const auto& info) { return info.param.Name; });

// What the user does, and what is stored after.
struct TAnswerCase {
  const char* Name;
  std::optional<std::string> Stored;  // before; nothing for a fresh user
  std::function<void(HWND dialog)> Act;
  bool Closes;
  std::optional<TStored> After;  // nothing: no value at all
  friend void PrintTo(const TAnswerCase& c, std::ostream* os) { *os << c.Name; }
};

class AnswerTest : public SettingsDialogTest, public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(AnswerTest, StoresOnlyWhatOkConfirms) {
  const TAnswerCase& c = GetParam();
  if (c.Stored) {
    StoreType(REG_SZ, *c.Stored);
  }
  TVimbProcess program(L"/c");
  HWND dialog = program.WaitForWindow(DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);
  Pause(200);
  c.Act(dialog);
  if (c.Closes) {
    EXPECT_EQ(program.WaitForExit(5000), 0u);
  } else {
    EXPECT_FALSE(program.WaitForExit(500).has_value()) << "closed";
  }
  EXPECT_EQ(ReadStoredType(), c.After);
}

const auto ClickOk = [](HWND dialog) { ClickOn(Button(dialog, L"OK")); };

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(
        // A fresh user: OK creates the section and stores the choice.
        TAnswerCase{"OkFresh", std::nullopt, ClickOk, true, StoredBits},
        TAnswerCase{"OkUnchanged", "1\0"s, ClickOk, true, StoredIntegers},
        TAnswerCase{"OkAfterPickingIntegers", "0\0"s,
                    [](HWND dialog) {
                      ClickOn(RadioButtons(dialog)[1]);
                      ClickOk(dialog);
                    },
                    true, StoredIntegers},
        TAnswerCase{"ArrowDownThenEnter", "0\0"s,
                    [](HWND) {
                      PressKey(VK_DOWN);
                      PressKey(VK_RETURN);
                    },
                    true, StoredIntegers},
        TAnswerCase{"EnterOnTheGroupPressesOk", std::nullopt, [](HWND) { PressKey(VK_RETURN); },
                    true, StoredBits},
        TAnswerCase{"EnterOnCancelCancels", "1\0"s,
                    [](HWND) {
                      PressKey(VK_TAB);
                      PressKey(VK_TAB);
                      PressKey(VK_RETURN);
                    },
                    true, StoredIntegers},
        TAnswerCase{"CancelAfterPicking", "1\0"s,
                    [](HWND dialog) {
                      ClickOn(RadioButtons(dialog)[0]);
                      ClickOn(Button(dialog, L"Cancel"));
                    },
                    true, StoredIntegers},
        TAnswerCase{"Esc", std::nullopt, [](HWND) { PressKey(VK_ESCAPE); }, true, std::nullopt},
        TAnswerCase{"CloseBox", std::nullopt,
                    [](HWND dialog) { ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }, true,
                    std::nullopt},
        TAnswerCase{"CtrlEnter", std::nullopt, [](HWND) { PressWith(VK_CONTROL, VK_RETURN); },
                    false, std::nullopt},
        TAnswerCase{"CtrlEsc", "1\0"s, [](HWND) { PressWith(VK_CONTROL, VK_ESCAPE); }, false,
                    StoredIntegers}),
    [](const auto& info) { return info.param.Name; });

// The link line's text colour as it shows: lime, yellow, or neither.
std::uint32_t LinkTextColour(HWND dialog) {
  RECT rect;
  ::GetWindowRect(Label(dialog), &rect);
  const TScreenShot shot(rect);
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const std::uint32_t p = shot.At(x, y);
      if (p == 0x00FF00 || p == 0xFFFF00) {
        return p;
      }
    }
  }
  return 0;
}

constexpr std::uint32_t Lime = 0x00FF00;
constexpr std::uint32_t Yellow = 0xFFFF00;

struct TLinkCase {
  const char* Name;
  std::function<void(HWND dialog)> Act;
  std::size_t Opened;
  std::uint32_t ColourAfter;
  friend void PrintTo(const TLinkCase& c, std::ostream* os) { *os << c.Name; }
};

class LinkTest : public SettingsDialogTest, public ::testing::WithParamInterface<TLinkCase> {};

TEST_P(LinkTest, OpensTheHomePageOnlyOnALeftClick) {
  RedirectHttpToRecorder();
  TVimbProcess program(L"/c");
  HWND dialog = program.WaitForWindow(DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);
  Pause(300);
  EXPECT_EQ(LinkTextColour(dialog), Lime);
  GetParam().Act(dialog);
  Pause(1500);  // the shell starts the recorder on its own time
  const std::vector<TOpened> opened = OpenedUrls();
  ASSERT_EQ(opened.size(), GetParam().Opened);
  for (const TOpened& entry : opened) {
    EXPECT_EQ(entry.Url, HomePage);
    // Shown: a browser that was not running takes this for its first window.
    EXPECT_EQ(entry.ShowCommand, SW_SHOWNORMAL);
  }
  EXPECT_EQ(LinkTextColour(dialog), GetParam().ColourAfter);
  // Opening the page leaves the dialog up. The browser, shown, may have
  // taken the foreground: the user comes back to the dialog.
  EXPECT_TRUE(program.Running());
  ::SetForegroundWindow(dialog);
  Pause(100);
  PressKey(VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(5000), 0u);
}

void PressOnLink(HWND dialog, DWORD down) {
  const POINT at = CentreOf(Label(dialog));
  MoveMouseTo(at.x, at.y);
  PressButton(down, 0);
  Pause(200);
}

// A press on the link released over the Cancel button.
void PressOnLinkReleaseAway(HWND dialog, DWORD down, DWORD up) {
  PressOnLink(dialog, down);
  const POINT away = CentreOf(Button(dialog, L"Cancel"));
  MoveMouseTo(away.x, away.y);
  PressButton(up, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, LinkTest,
    ::testing::Values(
        TLinkCase{"LeftClick",
                  [](HWND dialog) {
                    PressOnLink(dialog, MOUSEEVENTF_LEFTDOWN);
                    // Yellow while the button is down.
                    EXPECT_EQ(LinkTextColour(dialog), Yellow);
                    PressButton(MOUSEEVENTF_LEFTUP, 0);
                  },
                  1, Lime},
        TLinkCase{"DoubleClickOpensOnce",
                  [](HWND dialog) {
                    ClickOn(Label(dialog));
                    PressButton(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
                  },
                  1, Lime},
        TLinkCase{"RightClick",
                  [](HWND dialog) {
                    ClickAt(CentreOf(Label(dialog)), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
                  },
                  0, Lime},
        TLinkCase{"MiddleClick",
                  [](HWND dialog) {
                    ClickAt(CentreOf(Label(dialog)), MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
                  },
                  0, Lime},
        // The label keeps the mouse: released away, it turns lime and opens nothing.
        TLinkCase{"LeftReleasedOutside",
                  [](HWND dialog) {
                    PressOnLinkReleaseAway(dialog, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
                  },
                  0, Lime},
        // A right press takes no capture: released away, the link stays yellow.
        TLinkCase{"RightReleasedOutside",
                  [](HWND dialog) {
                    PressOnLinkReleaseAway(dialog, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
                  },
                  0, Yellow}),
    [](const auto& info) { return info.param.Name; });

// The OK button's check mark stands 4 pixels left of its caption: the mark's
// green starts in the picture's third column, the caption 18 + 4 pixels
// after the picture's left edge.
TEST_F(SettingsDialogTest, PictureStandsFourPixelsLeftOfTheCaption) {
  TVimbProcess program(L"/c");
  HWND dialog = program.WaitForWindow(DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);
  Pause(300);
  RECT rect;
  ::GetWindowRect(Button(dialog, L"OK"), &rect);
  const TScreenShot shot(rect);
  int green = INT_MAX;
  int text = INT_MAX;
  // Inside the button's 3-pixel frame.
  for (int y = rect.top + 3; y < rect.bottom - 3; ++y) {
    for (int x = rect.left + 3; x < rect.right - 3; ++x) {
      const std::uint32_t p = shot.At(x, y);
      if (RedOf(p) < 80 && GreenOf(p) > 100 && BlueOf(p) < 80) {
        green = std::min(green, x);
      }
    }
  }
  ASSERT_NE(green, INT_MAX) << "no check mark";
  const int captionLeft = green - 2 + 18 + 4;
  for (int y = rect.top + 3; y < rect.bottom - 3; ++y) {
    // Right of the picture, whose outline is dark too.
    for (int x = green - 2 + 18; x < rect.right - 3; ++x) {
      const std::uint32_t p = shot.At(x, y);
      if (RedOf(p) < 80 && GreenOf(p) < 80 && BlueOf(p) < 80) {
        text = std::min(text, x);
      }
    }
  }
  EXPECT_EQ(text - captionLeft, InkOf(L"OK", -11).First);
  PressKey(VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(5000), 0u);
}

TEST_F(SettingsDialogTest, ResizingMovesNothingButStretchesTheLink) {
  TVimbProcess program(L"/c");
  HWND dialog = program.WaitForWindow(DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);
  HWND group = ::FindWindowExW(dialog, nullptr, L"TRadioGroup", nullptr);
  const RECT groupBefore = PlaceIn(dialog, group);
  const RECT okBefore = PlaceIn(dialog, Button(dialog, L"OK"));
  const RECT cancelBefore = PlaceIn(dialog, Button(dialog, L"Cancel"));

  RECT frame;
  ::GetWindowRect(dialog, &frame);
  ::SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + 150,
                 frame.bottom - frame.top + 80, SWP_NOMOVE | SWP_NOZORDER);
  Pause(200);
  RECT client;
  ::GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 351);
  EXPECT_EQ(PlaceIn(dialog, Label(dialog)).right, 351);
  EXPECT_TRUE(SameRect(PlaceIn(dialog, group), groupBefore));
  EXPECT_TRUE(SameRect(PlaceIn(dialog, Button(dialog, L"OK")), okBefore));
  EXPECT_TRUE(SameRect(PlaceIn(dialog, Button(dialog, L"Cancel")), cancelBefore));
  PressKey(VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(5000), 0u);
}

// A Type of another kind: the error box, then the dialog on "Bits"; OK
// replaces the value with the string "0".
TEST_F(SettingsDialogTest, SettingOfTheWrongKindShowsTheErrorAndOkReplacesIt) {
  StoreType(REG_DWORD, "\1\0\0\0"s);
  TVimbProcess program(L"/c");
  HWND box = WaitForTopWindow(L"#32770", ApplicationTitle, 10000);
  ASSERT_NE(box, nullptr);
  wchar_t text[128] = {};
  ::GetDlgItemTextW(box, 0xFFFF, text, 128);
  EXPECT_STREQ(text, L"Invalid data type for 'Type'");
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);

  HWND dialog = program.WaitForWindow(DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(CheckedItem(dialog), 0);
  Pause(200);
  ClickOk(dialog);
  EXPECT_EQ(program.WaitForExit(5000), 0u);
  EXPECT_EQ(ReadStoredType(), StoredBits);
}

// The program's key exists but may hold no lasting subkey (it is volatile):
// OK fails, says so, and the dialog stays for another try or Cancel.
TEST_F(SettingsDialogTest, AFailedWriteIsShownAndTheDialogStays) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, ProgramKey, 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
  TVimbProcess program(L"/c");
  HWND dialog = program.WaitForWindow(DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);
  Pause(200);
  ClickOk(dialog);
  HWND box = WaitForTopWindow(L"#32770", ApplicationTitle, 10000);
  ASSERT_NE(box, nullptr);
  wchar_t text[128] = {};
  ::GetDlgItemTextW(box, 0xFFFF, text, 128);
  EXPECT_STREQ(text, L"Failed to create key Settings.");
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(program.WaitForExit(500).has_value()) << "closed";
  EXPECT_EQ(ReadStoredType(), std::nullopt);
  ::SetForegroundWindow(dialog);
  Pause(200);
  ClickOn(Button(dialog, L"Cancel"));
  EXPECT_EQ(program.WaitForExit(5000), 0u);
}

}  // namespace
}  // namespace wine_testing
