// How long vimb.scr /s takes from its process start to the first frame of
// rain on screen. Run under Wine by bench/saver-cost.
//
//   saver-start RUNS          start the saver RUNS times, one after the other
//   saver-start --fresh       start it once, first thing: in a fresh prefix
//                             the time then includes Wine's desktop start
//   saver-start --keepalive   keep Wine's desktop process up until killed
//   saver-start --dialog RUNS start the settings dialog (/c) RUNS times and
//                             time its first paint: its lime link line shows
//
// Each run notes the time, starts vimb.scr (beside this program) with /s and
// reads the screen below the banner strip (the top 30 rows) every few
// milliseconds until a pixel there shows one of the rain's greens: the first
// drawn digit. Then it presses a key, which ends the saver, and waits for the
// saver to exit. Anything else drawn there first (neither black nor a rain
// green) is reported beside it. Prints one line per run and a last line
//   first-rain-ms median=M min=A max=B runs=N poll-ms=P
// (P: the mean time between two reads of the screen, the resolution).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Rows the banner covers during the saver's first four seconds.
constexpr int BannerRows = 30;
// Pause between two reads of the screen.
constexpr DWORD PollPauseMs = 2;
// Bounds on every wait.
constexpr double RainTimeoutMs = 20000;
constexpr DWORD ExitTimeoutMs = 10000;
constexpr DWORD BlackTimeoutMs = 5000;

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now;
}

double MsBetween(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// Whether a colour is one of the rain's greens: red and blue at 150/255 and
// 100/255 of green (one step of rounding either way).
bool RainGreen(std::uint32_t colour) {
  const int r = (colour >> 16) & 0xFF;
  const int g = (colour >> 8) & 0xFF;
  const int b = colour & 0xFF;
  return g > 0 && std::abs(r - g * 150 / 255) <= 1 && std::abs(b - g * 100 / 255) <= 1;
}

// The screen below the banner strip, read into one reused 32-bit DIB section.
class TScreenBelowBanner {
 public:
  TScreenBelowBanner()
      : FWidth(::GetSystemMetrics(SM_CXSCREEN)),
        FHeight(::GetSystemMetrics(SM_CYSCREEN) - BannerRows),
        FScreen(::GetDC(nullptr)),
        FMemory(::CreateCompatibleDC(FScreen)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = FWidth;
    info.bmiHeader.biHeight = -FHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    FBitmap = ::CreateDIBSection(FMemory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    FBits = static_cast<const std::uint32_t*>(bits);
    FOld = ::SelectObject(FMemory, FBitmap);
  }
  TScreenBelowBanner(const TScreenBelowBanner&) = delete;
  ~TScreenBelowBanner() {
    ::SelectObject(FMemory, FOld);
    ::DeleteObject(FBitmap);
    ::DeleteDC(FMemory);
    ::ReleaseDC(nullptr, FScreen);
  }

  bool Valid() const { return FBits != nullptr && FHeight > 0; }

  // Whether the last read holds a pixel of exactly this colour (0xRRGGBB).
  bool ContainsColour(std::uint32_t colour) const {
    const std::size_t count = static_cast<std::size_t>(FWidth) * FHeight;
    for (std::size_t i = 0; i < count; ++i) {
      if ((FBits[i] & 0xFFFFFF) == colour) {
        return true;
      }
    }
    return false;
  }

  // What a read of the screen found: the first pixel (in reading order)
  // in one of the rain's greens, and the pixels that are neither black nor
  // such a green: how many, the first one and the rectangle around them.
  struct TFound {
    bool Rain = false;
    int RainX = 0;
    int RainY = 0;
    std::uint32_t RainColour = 0;
    bool Other = false;
    int OtherX = 0;
    int OtherY = 0;
    std::uint32_t OtherColour = 0;
    std::size_t OtherCount = 0;
    RECT OtherBox{};
  };

  TFound Read() {
    ::BitBlt(FMemory, 0, 0, FWidth, FHeight, FScreen, 0, BannerRows, SRCCOPY);
    ::GdiFlush();
    TFound found;
    const std::size_t count = static_cast<std::size_t>(FWidth) * FHeight;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t colour = FBits[i] & 0xFFFFFF;
      if (colour == 0) {
        continue;
      }
      const int x = static_cast<int>(i % FWidth);
      const int y = static_cast<int>(i / FWidth) + BannerRows;
      if (RainGreen(colour)) {
        if (!found.Rain) {
          found.Rain = true;
          found.RainX = x;
          found.RainY = y;
          found.RainColour = colour;
        }
        continue;
      }
      if (!found.Other) {
        found.Other = true;
        found.OtherX = x;
        found.OtherY = y;
        found.OtherColour = colour;
        found.OtherBox = {x, y, x + 1, y + 1};
      }
      ++found.OtherCount;
      found.OtherBox.left = std::min<LONG>(found.OtherBox.left, x);
      found.OtherBox.right = std::max<LONG>(found.OtherBox.right, x + 1);
      found.OtherBox.bottom = y + 1;
    }
    return found;
  }

 private:
  int FWidth;
  int FHeight;
  HDC FScreen;
  HDC FMemory;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOld = nullptr;
  const std::uint32_t* FBits = nullptr;
};

struct TFindWindow {
  DWORD ProcessId;
  bool Found;
};

BOOL CALLBACK CheckWindow(HWND window, LPARAM parameter) {
  auto* find = reinterpret_cast<TFindWindow*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == find->ProcessId && ::IsWindowVisible(window)) {
    find->Found = true;
    return FALSE;
  }
  return TRUE;
}

bool HasVisibleWindow(DWORD processId) {
  TFindWindow find{processId, false};
  ::EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

void PressSpace() {
  INPUT input[2]{};
  input[0].type = INPUT_KEYBOARD;
  input[0].ki.wVk = VK_SPACE;
  input[1] = input[0];
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, input, sizeof input[0]);
}

std::wstring SaverPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.erase(folder.find_last_of(L"\\/") + 1);
  return folder + L"vimb.scr";
}

// Starts vimb.scr with a mode switch; says why when it cannot.
bool StartVimb(const wchar_t* modeSwitch, PROCESS_INFORMATION& process) {
  std::wstring line = L"\"" + SaverPath() + L"\" " + modeSwitch;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::printf("error: cannot start vimb.scr (error %lu)\n", ::GetLastError());
    return false;
  }
  return true;
}

// Waits until nothing but black shows below the banner strip (the previous
// run's window gone).
bool WaitForBlack(TScreenBelowBanner& screen) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    const TScreenBelowBanner::TFound found = screen.Read();
    if (!found.Rain && !found.Other) {
      return true;
    }
    if (::GetTickCount() - start > BlackTimeoutMs) {
      std::printf("error: the screen is not black before the start\n");
      return false;
    }
    ::Sleep(20);
  }
}

struct TRun {
  double RainMs = -1;
  double PollMs = 0;
};

// One start of the saver; RainMs stays negative when it fails. With no
// screen reader yet, one is made just after the start, inside the timing.
TRun TimeOneRun(int index, std::optional<TScreenBelowBanner>& screen) {
  TRun run;
  if (screen && !WaitForBlack(*screen)) {
    return run;
  }
  PROCESS_INFORMATION process{};
  const LARGE_INTEGER started = Now();
  if (!StartVimb(L"/s", process)) {
    return run;
  }
  if (!screen) {
    screen.emplace();
  }
  if (!screen->Valid()) {
    std::printf("error: cannot read the screen\n");
    ::TerminateProcess(process.hProcess, 99);
    ::WaitForSingleObject(process.hProcess, ExitTimeoutMs);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return run;
  }

  double windowMs = -1;
  double otherMs = -1;
  TScreenBelowBanner::TFound first;
  TScreenBelowBanner::TFound found;
  int reads = 0;
  bool exitedEarly = false;
  for (;;) {
    found = screen->Read();
    const double elapsed = MsBetween(started, Now());
    ++reads;
    if (windowMs < 0 && HasVisibleWindow(process.dwProcessId)) {
      windowMs = elapsed;
    }
    if (otherMs < 0 && found.Other) {
      otherMs = elapsed;
      first = found;
    }
    if (found.Rain) {
      run.RainMs = elapsed;
      break;
    }
    if (elapsed > RainTimeoutMs) {
      std::printf("error: no rain %.0f ms after the start\n", elapsed);
      break;
    }
    if (::WaitForSingleObject(process.hProcess, PollPauseMs) == WAIT_OBJECT_0) {
      exitedEarly = true;
      std::printf("error: vimb.scr ended before drawing rain\n");
      break;
    }
  }
  run.PollMs = MsBetween(started, Now()) / reads;

  DWORD code = 0;
  double endMs = -1;
  if (!exitedEarly) {
    const LARGE_INTEGER pressed = Now();
    PressSpace();
    if (::WaitForSingleObject(process.hProcess, ExitTimeoutMs) == WAIT_OBJECT_0) {
      endMs = MsBetween(pressed, Now());
    } else {
      std::printf("error: vimb.scr still runs %lu ms after a key press; killed\n", ExitTimeoutMs);
      ::TerminateProcess(process.hProcess, 99);
      ::WaitForSingleObject(process.hProcess, ExitTimeoutMs);
      run.RainMs = -1;
    }
  }
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  if (run.RainMs >= 0) {
    std::printf("run %d: window shown %.0f ms, first rain %.0f ms (#%06X at %d,%d), ", index,
                windowMs, run.RainMs, static_cast<unsigned>(found.RainColour), found.RainX,
                found.RainY);
    if (otherMs >= 0) {
      std::printf(
          "other drawing first %.0f ms (%zu pixels, #%06X at %d,%d, within %ld,%ld-%ld,%ld), ",
          otherMs, first.OtherCount, static_cast<unsigned>(first.OtherColour), first.OtherX,
          first.OtherY, first.OtherBox.left, first.OtherBox.top, first.OtherBox.right,
          first.OtherBox.bottom);
    }
    std::printf("ended %.0f ms after the key, exit code %lu\n", endMs, code);
  }
  std::fflush(stdout);
  return run;
}

// Milliseconds from the start of vimb.scr /c to its link line on screen
// (the first lime pixel), or a negative number when it fails. The dialog is
// then closed as its close box would.
double TimeDialogPaint(TScreenBelowBanner& screen) {
  if (!WaitForBlack(screen)) {
    return -1;
  }
  PROCESS_INFORMATION process{};
  const LARGE_INTEGER started = Now();
  if (!StartVimb(L"/c", process)) {
    return -1;
  }
  double paintMs = -1;
  while (paintMs < 0 && MsBetween(started, Now()) < RainTimeoutMs) {
    static_cast<void>(screen.Read());
    if (screen.ContainsColour(0x00FF00)) {
      paintMs = MsBetween(started, Now());
    }
    ::Sleep(PollPauseMs);
  }
  if (HWND dialog = ::FindWindowW(L"TSettingsForm", nullptr)) {
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
  }
  if (::WaitForSingleObject(process.hProcess, ExitTimeoutMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 99);
    paintMs = -1;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (paintMs < 0) {
    std::printf("error: the dialog did not paint, or did not close\n");
  }
  return paintMs;
}

int KeepAlive() {
  HWND window = ::CreateWindowExW(0, L"STATIC", L"saver-start keepalive", 0, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (window == nullptr) {
    return 1;
  }
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--keepalive") == 0) {
    return KeepAlive();
  }
  if (argc == 3 && std::strcmp(argv[1], "--dialog") == 0) {
    TScreenBelowBanner screen;
    std::vector<double> times;
    for (int i = 0; i < std::atoi(argv[2]); ++i) {
      const double ms = TimeDialogPaint(screen);
      if (ms < 0) {
        return 1;
      }
      std::printf("dialog run %d: first paint %.0f ms\n", i + 1, ms);
      times.push_back(ms);
    }
    if (times.empty()) {
      return 2;
    }
    std::sort(times.begin(), times.end());
    std::printf("dialog-paint-ms median=%.0f min=%.0f max=%.0f runs=%zu\n", times[times.size() / 2],
                times.front(), times.back(), times.size());
    return 0;
  }
  const bool fresh = argc == 2 && std::strcmp(argv[1], "--fresh") == 0;
  const int runs = fresh ? 1 : argc == 2 ? std::atoi(argv[1]) : 0;
  if (runs < 1) {
    std::printf(
        "usage: saver-start RUNS | saver-start --fresh | saver-start --keepalive | "
        "saver-start --dialog RUNS\n");
    return 2;
  }

  // Made before the first start unless that start is to find Wine's desktop
  // not yet running.
  std::optional<TScreenBelowBanner> screen;
  if (!fresh) {
    screen.emplace();
  }
  std::vector<double> times;
  double pollMs = 0;
  for (int i = 1; i <= runs; ++i) {
    const TRun run = TimeOneRun(i, screen);
    if (run.RainMs < 0) {
      return 1;
    }
    times.push_back(run.RainMs);
    pollMs += run.PollMs;
  }
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  const double median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  std::printf("first-rain-ms median=%.0f min=%.0f max=%.0f runs=%zu poll-ms=%.1f\n", median,
              times.front(), times.back(), n, pollMs / static_cast<double>(n));
  return 0;
}
