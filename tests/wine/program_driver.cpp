/*
 * Launches vimb.scr as a child process, drives it from outside with synthetic input and reads back
 * windows, focus, pointer and pixels for the tests to check. Input passes through Send to the
 * system's input queue, so it reaches whichever window has the focus or lies under the pointer; a
 * button press therefore needs the pointer moved first. Positions are screen coordinates of the
 * whole virtual desktop, whose left and top can be negative.
 */
#include "program_driver.h"

#include <gtest/gtest.h>

#include "forms/handles.h"
#include "wine_test_support.h"

namespace wine_testing {

namespace {

double NowMs(const LARGE_INTEGER& since) {
  LARGE_INTEGER now;
  LARGE_INTEGER frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - since.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// A failed ASSERT_EQ returns only from this function, so the caller carries on with its next
// event.
void Send(INPUT input) {
  ASSERT_EQ(::SendInput(1, &input, sizeof input), 1u);
}

// The normalised coordinate (0 to 65535) that lands on pixel `offset` of `extent`.
LONG Normalised(int offset, int extent) {
  // Rounds up, so that scaling back down lands on the same pixel: offset 5 of 1920 gives 171, and
  // 171 * 1920 / 65536 is 5, while 170 would give 4.
  return static_cast<LONG>((static_cast<long long>(offset) * 65536 + extent - 1) / extent);
}

}  // namespace

TVimbProcess::TVimbProcess(const std::wstring& arguments) {
  std::wstring line = L"\"" + ProgramFolder() + L"vimb.scr\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ::QueryPerformanceCounter(&FStarted);
  EXPECT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &FProcess));
}

TVimbProcess::~TVimbProcess() {
  if (FProcess.hProcess != nullptr) {
    // TerminateProcess does not wait for the end, hence the wait after it: a window still open
    // could be found by the next WaitForWindow.
    if (Running()) {
      ::TerminateProcess(FProcess.hProcess, 99);
      ::WaitForSingleObject(FProcess.hProcess, 5000);
    }
    ::CloseHandle(FProcess.hThread);
    ::CloseHandle(FProcess.hProcess);
  }
}

HWND TVimbProcess::WaitForWindow(const wchar_t* className, const wchar_t* caption,
                                 DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  // The unsigned difference stays right when the tick count wraps. The search goes by class and
  // caption, not by process, and a window not yet visible is polled again.
  while (::GetTickCount() - start < timeoutMs) {
    HWND window = ::FindWindowW(className, caption);
    if (window != nullptr && ::IsWindowVisible(window)) {
      return window;
    }
    ::Sleep(10);
  }
  return nullptr;
}

std::optional<DWORD> TVimbProcess::WaitForExit(DWORD timeoutMs) {
  if (FProcess.hProcess == nullptr ||
      ::WaitForSingleObject(FProcess.hProcess, timeoutMs) != WAIT_OBJECT_0) {
    // Empty for a timeout as well as for a process that never started, which keeps both apart from
    // exit code 0.
    return std::nullopt;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(FProcess.hProcess, &code);
  return code;
}

double TVimbProcess::ElapsedMs() const {
  return NowMs(FStarted);
}

// Later calls in the same process fail and change nothing, so each test can call it.
void UseRealPixels() {
  ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

void SetLogPixels(DWORD dpi) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  forms::unique_hkey owner(key);
  ASSERT_EQ(::RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                             sizeof dpi),
            ERROR_SUCCESS);
}

RECT VirtualScreenRect() {
  const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
          top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void ExpectWindowAt(HWND window, int left, int top, int width, int height) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.right - rect.left, width);
  EXPECT_EQ(rect.bottom - rect.top, height);
}

TScreenShot::TScreenShot(const RECT& area) : FArea(area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  FPixels.resize(static_cast<std::size_t>(width) * height);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  ::GdiFlush();
  // The pixels belong to the bitmap, so they are copied before it is deleted, and after GdiFlush,
  // since GDI may batch the BitBlt.
  const auto* source = static_cast<const std::uint32_t*>(bits);
  for (std::size_t i = 0; i < FPixels.size(); ++i) {
    // Drops the unused top byte, leaving 0xRRGGBB for comparisons.
    FPixels[i] = source[i] & 0xFFFFFF;
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

std::uint32_t ButtonFacePixel() {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // COLORREF keeps red in the low byte, so the channels are swapped to match TScreenShot: 0xC8D0D4
  // becomes 0xD4D0C8.
  return GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
}

TScreenShot TScreenShot::VirtualScreen() {
  return TScreenShot(VirtualScreenRect());
}

std::uint32_t TScreenShot::At(int x, int y) const {
  const int width = FArea.right - FArea.left;
  // The point must lie inside FArea; nothing checks it. With left at -1920 and a width of 3840, x
  // = 0 in the top row is index 1920.
  return FPixels[static_cast<std::size_t>(y - FArea.top) * width + (x - FArea.left)];
}

void PressKey(WORD key) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  Send(input);
  input.ki.dwFlags = KEYEVENTF_KEYUP;
  Send(input);
}

void MoveMouseTo(int x, int y) {
  const RECT desk = VirtualScreenRect();
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = Normalised(x - desk.left, desk.right - desk.left);
  input.mi.dy = Normalised(y - desk.top, desk.bottom - desk.top);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  Send(input);
  // Gives the move time to take effect before the position is read back.
  Pause(50);
  POINT at{};
  ::GetCursorPos(&at);
  EXPECT_EQ(at.x, x);
  EXPECT_EQ(at.y, y);
}

void PressButton(DWORD downFlag, DWORD upFlag) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = downFlag;
  Send(input);
  input.mi.dwFlags = upFlag;
  Send(input);
}

void TurnWheel() {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_WHEEL;
  input.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
  Send(input);
}

// In z-order, which sets the index CheckedItem returns. The dialog must contain a TRadioGroup:
// given a null parent, FindWindowExW searches the top-level windows.
std::vector<HWND> RadioButtons(HWND dialog) {
  HWND group = ::FindWindowExW(dialog, nullptr, L"TRadioGroup", nullptr);
  std::vector<HWND> buttons;
  for (HWND b = ::FindWindowExW(group, nullptr, L"BUTTON", nullptr); b != nullptr;
       b = ::FindWindowExW(group, b, L"BUTTON", nullptr)) {
    buttons.push_back(b);
  }
  return buttons;
}

int CheckedItem(HWND dialog) {
  const std::vector<HWND> buttons = RadioButtons(dialog);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (::SendMessageW(buttons[i], BM_GETCHECK, 0, 0) == BST_CHECKED) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

POINT CentreOf(HWND window) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The window's centre must be uncovered, as the click goes to whatever is on top there.
void ClickOn(HWND window) {
  const POINT centre = CentreOf(window);
  MoveMouseTo(centre.x, centre.y);
  PressButton(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

// GetFocus sees only the calling thread's queue, so the window's own thread is asked instead.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

bool PointerShowing() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  ::GetCursorInfo(&info);
  // A program can also hide the pointer by setting a null cursor, which leaves CURSOR_SHOWING set.
  return (info.flags & CURSOR_SHOWING) != 0 && info.hCursor != nullptr;
}

void Pause(DWORD ms) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < ms) {
    // Dispatching while waiting keeps windows of the calling thread responsive.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::DispatchMessageW(&message);
    }
    ::Sleep(5);
  }
}

}  // namespace wine_testing
