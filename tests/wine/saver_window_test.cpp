// The saver window in-process, where what Wine never shows can be watched:
// the system's own handling of a command the window keeps, the power
// broadcasts of displays turning off and on, and the finer clock the saver
// asks for.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/display_power.h"
#include "forms/timer_resolution.h"
#include "mainfrm/mainfrm.h"
#include "wine_test_support.h"

namespace wine_testing {
namespace {

// The system commands the default window procedure was about to carry out:
// it tells a CBT hook of each before it acts (HCBT_SYSCOMMAND).
std::vector<WPARAM> defaultCommands;

LRESULT CALLBACK RecordDefaultCommands(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_SYSCOMMAND) {
    defaultCommands.push_back(wParam & 0xFFF0);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class TPlainForm : public forms::TForm {
 public:
  TPlainForm() : TForm(L"TPlainForm") { SetClientSize(200, 100); }
};

// What the saver asked of the system's clock and power notifications, in
// order: "begin 1", "end 1", "register", "unregister".
std::vector<std::string> systemCalls;
// The answer the clock gives to a request (TIMERR_NOCANDO: refused).
MMRESULT beginAnswer = TIMERR_NOERROR;
HWND registeredWindow = nullptr;
GUID registeredSetting{};
DWORD registeredFlags = ~0u;
HPOWERNOTIFY const FakeNotification = reinterpret_cast<HPOWERNOTIFY>(0x5eed);

MMRESULT WINAPI RecordBegin(UINT period) {
  systemCalls.push_back("begin " + std::to_string(period));
  return beginAnswer;
}
MMRESULT WINAPI RecordEnd(UINT period) {
  systemCalls.push_back("end " + std::to_string(period));
  return TIMERR_NOERROR;
}
HPOWERNOTIFY WINAPI RecordRegister(HANDLE recipient, LPCGUID setting, DWORD flags) {
  systemCalls.push_back("register");
  registeredWindow = static_cast<HWND>(recipient);
  registeredSetting = *setting;
  registeredFlags = flags;
  return FakeNotification;
}
BOOL WINAPI RecordUnregister(HPOWERNOTIFY notification) {
  systemCalls.push_back(notification == FakeNotification ? "unregister" : "unregister other");
  return TRUE;
}

// Requests for the finer clock not yet given back.
int ClockRequestsHeld() {
  int held = 0;
  for (const std::string& call : systemCalls) {
    held += call.starts_with("begin") && beginAnswer == TIMERR_NOERROR;
    held -= call.starts_with("end");
  }
  return held;
}

// Runs the thread's messages (the saver's timers among them) for `ms`.
void PumpFor(DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

// The rows 40 to 359 of the saver window, below the banner, as its canvas
// holds them now.
std::vector<std::uint32_t> RainBand(HWND window) {
  constexpr int Top = 40, Width = 1920, Height = 320;
  HDC source = ::GetDC(window);
  HDC memory = ::CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = Width;
  info.bmiHeader.biHeight = -Height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, Width, Height, source, 0, Top, SRCCOPY);
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> band(pixels, pixels + Width * Height);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(window, source);
  return band;
}

// What the system sends a window registered for the console's display state.
void SendDisplayState(HWND window, DWORD state, const GUID& setting = forms::ConsoleDisplayState) {
  struct {
    POWERBROADCAST_SETTING Head;
    BYTE Rest[sizeof(DWORD)];
  } message{};
  message.Head.PowerSetting = setting;
  message.Head.DataLength = sizeof state;
  std::memcpy(message.Head.Data, &state, sizeof state);
  ::SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                 reinterpret_cast<LPARAM>(&message));
}

constexpr DWORD DisplayOff = 0, DisplayOn = 1, DisplayDimmed = 2;

class SaverWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteCompanyKey();
    defaultCommands.clear();
    systemCalls.clear();
    beginAnswer = TIMERR_NOERROR;
    registeredWindow = nullptr;
    forms::TimerResolutionCalls() = {RecordBegin, RecordEnd};
    forms::PowerNotificationCalls() = {RecordRegister, RecordUnregister};
  }
  void TearDown() override {
    forms::TimerResolutionCalls() = {::timeBeginPeriod, ::timeEndPeriod};
    forms::PowerNotificationCalls() = {::RegisterPowerSettingNotification,
                                       ::UnregisterPowerSettingNotification};
    DeleteCompanyKey();
  }
};

// The idle time came round again while the saver runs: the system sends the
// foreground window SC_SCREENSAVE, and the default handling would start a
// second saver over this one. The saver keeps it; a window of ours without
// that handler passes it on, which shows the hook hears what is passed on.
TEST_F(SaverWindowTest, KeepsTheRequestForAScreenSaverFromTheSystem) {
  forms::Application().Execute([] {
    mainfrm::TMainForm& saver = forms::Application().CreateForm<mainfrm::TMainForm>();
    TPlainForm& plain = forms::Application().CreateForm<TPlainForm>();
    saver.Show();
    HHOOK hook =
        ::SetWindowsHookExW(WH_CBT, RecordDefaultCommands, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    ::SendMessageW(saver.Handle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_TRUE(defaultCommands.empty()) << "the saver passed SC_SCREENSAVE on";
    ::SendMessageW(plain.Handle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_EQ(defaultCommands, std::vector<WPARAM>{SC_SCREENSAVE});

    ::UnhookWindowsHookEx(hook);
    EXPECT_TRUE(::IsWindowVisible(saver.Handle())) << "the saver no longer shows";
  });
}

// The displays went off: nothing is drawn until they light again; then the
// rain goes on from what was on the screen. While they are off the saver
// holds no finer clock, and it hears of the displays until its window goes.
TEST_F(SaverWindowTest, StopsDrawingWhileTheDisplaysAreOffAndGoesOnWhereItWas) {
  forms::Application().Execute([] {
    mainfrm::TMainForm& saver = forms::Application().CreateForm<mainfrm::TMainForm>();
    saver.Show();
    const HWND window = saver.Handle();
    EXPECT_EQ(systemCalls, (std::vector<std::string>{"register", "begin 1"}));
    EXPECT_EQ(registeredWindow, window);
    EXPECT_TRUE(::IsEqualGUID(registeredSetting, forms::ConsoleDisplayState));
    EXPECT_EQ(registeredFlags, static_cast<DWORD>(DEVICE_NOTIFY_WINDOW_HANDLE));

    PumpFor(300);
    const std::vector<std::uint32_t> raining = RainBand(window);
    PumpFor(300);
    ASSERT_NE(RainBand(window), raining) << "the rain does not fall to begin with";

    SendDisplayState(window, DisplayOff);
    EXPECT_EQ(ClockRequestsHeld(), 0) << "the finer clock is held with the displays off";
    const std::vector<std::uint32_t> off = RainBand(window);
    PumpFor(400);
    EXPECT_EQ(RainBand(window), off) << "the rain was drawn with the displays off";

    SendDisplayState(window, DisplayOn);
    EXPECT_EQ(RainBand(window), off) << "the rain did not go on where it was";
    EXPECT_EQ(ClockRequestsHeld(), 1);
    PumpFor(300);
    EXPECT_NE(RainBand(window), off) << "the rain did not fall again with the displays on";

    // It ends with the rain running: the clock given back, the
    // notification undone, as the window goes.
    ::PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    PumpFor(200);
    ASSERT_FALSE(::IsWindow(window)) << "a key did not end the saver";
    EXPECT_EQ(ClockRequestsHeld(), 0) << "the finer clock is still held after the saver ended";
    EXPECT_EQ(systemCalls.back(), "unregister") << "still registered after the saver ended";
  });
  EXPECT_EQ(systemCalls, (std::vector<std::string>{"register", "begin 1", "end 1", "begin 1",
                                                   "end 1", "unregister"}));
}

// When the tick timer's messages come, in milliseconds since the hook was set.
std::vector<ULONGLONG> tickTimes;
UINT_PTR tickTimerId = 0;

LRESULT CALLBACK RecordTicks(int code, WPARAM wParam, LPARAM lParam) {
  const auto& message = *reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && message.message == WM_TIMER &&
      message.wParam == tickTimerId) {
    tickTimes.push_back(::GetTickCount64());
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// The tick's intervals as Wine shows them: 50 ms (the finer clock makes
// Windows show the same). With the displays off no tick comes at all: the
// timer is gone, not merely ignored, so the process sleeps.
TEST_F(SaverWindowTest, TicksEvery50MsAndNotAtAllWithTheDisplaysOff) {
  forms::Application().Execute([] {
    mainfrm::TMainForm& saver = forms::Application().CreateForm<mainfrm::TMainForm>();
    saver.Show();
    tickTimerId = reinterpret_cast<UINT_PTR>(&saver.tmTimer);
    tickTimes.clear();
    HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, RecordTicks, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    PumpFor(1000);
    ASSERT_GE(tickTimes.size(), 10u);
    std::vector<ULONGLONG> gaps;
    for (std::size_t i = 1; i < tickTimes.size(); ++i) {
      gaps.push_back(tickTimes[i] - tickTimes[i - 1]);
    }
    std::sort(gaps.begin(), gaps.end());
    EXPECT_NEAR(static_cast<double>(gaps[gaps.size() / 2]), 50, 8);

    SendDisplayState(saver.Handle(), DisplayOff);
    tickTimes.clear();
    PumpFor(500);
    EXPECT_TRUE(tickTimes.empty()) << tickTimes.size() << " ticks with the displays off";
    ::UnhookWindowsHookEx(hook);
  });
}

struct TPowerCase {
  const char* Name;
  std::vector<DWORD> States;  // sent one after the other
  bool Falls;                 // the rain falls after the last
  friend void PrintTo(const TPowerCase& c, std::ostream* os) { *os << c.Name; }
};

class SaverDisplayPowerTest : public SaverWindowTest,
                              public ::testing::WithParamInterface<TPowerCase> {};

TEST_P(SaverDisplayPowerTest, RainFallsExactlyWhileTheDisplaysShow) {
  const TPowerCase& c = GetParam();
  forms::Application().Execute([&] {
    mainfrm::TMainForm& saver = forms::Application().CreateForm<mainfrm::TMainForm>();
    saver.Show();
    const HWND window = saver.Handle();
    PumpFor(200);
    for (const DWORD state : c.States) {
      SendDisplayState(window, state);
    }
    PumpFor(100);
    const std::vector<std::uint32_t> before = RainBand(window);
    PumpFor(400);
    EXPECT_EQ(RainBand(window) != before, c.Falls);
    EXPECT_EQ(ClockRequestsHeld(), c.Falls ? 1 : 0);

    // The input rules stay as they are, whatever the displays do.
    ::PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    PumpFor(200);
    EXPECT_FALSE(::IsWindow(window)) << "a key did not end the saver";
    EXPECT_EQ(ClockRequestsHeld(), 0) << "the finer clock is still held after the saver ended";
  });
}

INSTANTIATE_TEST_SUITE_P(
    States, SaverDisplayPowerTest,
    ::testing::Values(TPowerCase{"Dimmed", {DisplayDimmed}, true},
                      TPowerCase{"Off", {DisplayOff}, false},
                      TPowerCase{"OffTwice", {DisplayOff, DisplayOff}, false},
                      TPowerCase{"OffThenDimmed", {DisplayOff, DisplayDimmed}, true},
                      TPowerCase{"OffThenOnTwice", {DisplayOff, DisplayOn, DisplayOn}, true},
                      TPowerCase{"OnWhileRunning", {DisplayOn}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Another power setting (the power source: 0 is AC) is no display going off.
TEST_F(SaverWindowTest, OtherPowerSettingsLeaveTheRainFalling) {
  forms::Application().Execute([] {
    mainfrm::TMainForm& saver = forms::Application().CreateForm<mainfrm::TMainForm>();
    saver.Show();
    PumpFor(200);
    constexpr GUID PowerSource{
        0x5d3e9a59, 0xe9d5, 0x4b00, {0xa6, 0xbd, 0xff, 0x34, 0xff, 0x51, 0x65, 0x48}};
    SendDisplayState(saver.Handle(), DisplayOff, PowerSource);
    const std::vector<std::uint32_t> before = RainBand(saver.Handle());
    PumpFor(400);
    EXPECT_NE(RainBand(saver.Handle()), before);
  });
}

// A form that does not ask to hear of the displays is not registered, and
// a plain form's timers ask nothing of the clock.
TEST_F(SaverWindowTest, OnlyTheSaverAsksForTheFinerClockAndTheDisplayState) {
  forms::Application().Execute([] {
    TPlainForm& plain = forms::Application().CreateForm<TPlainForm>();
    forms::TTimer timer{plain};
    timer.OnTimer = [] {};
    timer.SetInterval(50);
    plain.Show();
    PumpFor(200);
  });
  EXPECT_TRUE(systemCalls.empty()) << systemCalls.front();
}

// A set-up cut short by a setting of the wrong kind starts no rain, and so
// asks for no finer clock; the window still hears of the displays.
TEST_F(SaverWindowTest, AFailedSetUpAsksForNoFinerClock) {
  StoreType(REG_DWORD, std::string(4, '\1'));
  forms::Application().SetTitle(L"Saver window test");
  TBoxAnswerer answerer(L"Saver window test");
  forms::Application().Execute([] {
    mainfrm::TMainForm& saver = forms::Application().CreateForm<mainfrm::TMainForm>();
    saver.Show();
    PumpFor(200);
    SendDisplayState(saver.Handle(), DisplayOff);
    SendDisplayState(saver.Handle(), DisplayOn);
    PumpFor(200);
  });
  EXPECT_FALSE(answerer.Text().empty()) << "no error box";
  EXPECT_EQ(systemCalls, (std::vector<std::string>{"register", "unregister"}));
}

// A clock that refuses the finer period: the rain falls all the same, and
// nothing that was not granted is given back.
TEST_F(SaverWindowTest, ARefusedFinerClockLeavesTheRainFallingAndNothingToGiveBack) {
  beginAnswer = TIMERR_NOCANDO;
  forms::Application().Execute([] {
    mainfrm::TMainForm& saver = forms::Application().CreateForm<mainfrm::TMainForm>();
    saver.Show();
    PumpFor(200);
    const std::vector<std::uint32_t> before = RainBand(saver.Handle());
    PumpFor(300);
    EXPECT_NE(RainBand(saver.Handle()), before);
  });
  EXPECT_EQ(systemCalls, (std::vector<std::string>{"register", "begin 1", "unregister"}));
}

}  // namespace
}  // namespace wine_testing
