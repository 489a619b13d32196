#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wine_testing {

inline constexpr const wchar_t* SaverCaption = L"Tazel's Morvix";
inline constexpr const wchar_t* SaverClass = L"TMainForm";
inline constexpr const wchar_t* ApplicationTitle = L"Quendix Vimb ScreenSaver";
inline constexpr const wchar_t* DialogClass = L"TSettingsForm";
inline constexpr const wchar_t* DialogCaption = L"Screensaver Settings";

// vimb.scr started with a command line of the test's choosing; killed when
// the test leaves it running.
class TVimbProcess {
 public:
  explicit TVimbProcess(const std::wstring& arguments = L"/s");
  TVimbProcess(const TVimbProcess&) = delete;
  ~TVimbProcess();

  // The program's visible window of that class and caption (the saver's by
  // default), once it is there (null after `timeoutMs`).
  HWND WaitForWindow(const wchar_t* className = SaverClass, const wchar_t* caption = SaverCaption,
                     DWORD timeoutMs = 10000);
  // The exit code, or nothing while it still runs after `timeoutMs`.
  std::optional<DWORD> WaitForExit(DWORD timeoutMs);
  bool Running() { return !WaitForExit(0).has_value(); }
  // Milliseconds since the process was started.
  double ElapsedMs() const;

 private:
  PROCESS_INFORMATION FProcess{};
  LARGE_INTEGER FStarted{};
};

// Screen pixels read back from the whole virtual screen, or a part of it.
class TScreenShot {
 public:
  explicit TScreenShot(const RECT& area);
  static TScreenShot VirtualScreen();

  // The pixel at screen coordinates (x, y) as 0x00RRGGBB.
  std::uint32_t At(int x, int y) const;
  bool SamePixels(const TScreenShot& other) const { return FPixels == other.FPixels; }

 private:
  RECT FArea;
  std::vector<std::uint32_t> FPixels;
};

constexpr int RedOf(std::uint32_t p) {
  return (p >> 16) & 0xFF;
}
constexpr int GreenOf(std::uint32_t p) {
  return (p >> 8) & 0xFF;
}
constexpr int BlueOf(std::uint32_t p) {
  return p & 0xFF;
}
constexpr bool IsLime(std::uint32_t p) {
  return p == 0x00FF00;
}
// The system's button-face colour as a screen pixel: what a window of the
// program shows where nothing has painted over its background.
std::uint32_t ButtonFacePixel();

RECT VirtualScreenRect();

// The window's place and size on the virtual screen are these.
void ExpectWindowAt(HWND window, int left, int top, int width, int height);

// Real input through the system's input queue.
void PressKey(WORD key);
void MoveMouseTo(int x, int y);  // virtual-screen pixels, exactly
void PressButton(DWORD downFlag, DWORD upFlag);
void TurnWheel();

// Makes this process see real pixels whatever the DPI setting, as the saver
// does (it declares per-monitor awareness).
void UseRealPixels();

// The system's DPI setting for processes started from now on.
void SetLogPixels(DWORD dpi);

// The settings dialog's radio items, top first, and which one is checked
// (-1 for none).
std::vector<HWND> RadioButtons(HWND dialog);
int CheckedItem(HWND dialog);

// The middle of a window on the screen; a left click there.
POINT CentreOf(HWND window);
void ClickOn(HWND window);

// The window with the keyboard focus in the thread that made `window`.
HWND FocusOf(HWND window);

// Whether the pointer shows at all just now.
bool PointerShowing();

// Sleeps while letting the test thread's own messages through.
void Pause(DWORD ms);

}  // namespace wine_testing
