// Whether vimb.scr holds on to memory or handles over minutes of use: runs
// the saver, then drives the settings dialog (its link, its radio items,
// resizes) over and over, and samples the program's memory and object counts
// every few seconds. Not a test of the suite (it takes minutes and its
// figures are for reading); run it under Wine on a 1920 x 1080 display:
//
//   leak_probe [--seconds=180] [--every=5] [--gtest_filter=LeakProbe.Saver*]
//
// --seconds is the length of each of the two runs, --every the time between
// samples. Each run prints one line per sample and a summary: first, last and
// largest value of each measure, over the whole run and after the warm-up
// (its first fifth, at least 30 s), and the growth after warm-up: the
// largest value of the last third less the largest of the first third. A run
// fails when a measure grows beyond the noise allowed below.
//
// The measures, and where they come from under Wine 8. GetGuiResources
// returns 0 there for every process and GetProcessMemoryInfo leaves
// PrivateUsage 0, so neither gives a figure (the first line of each run shows
// what they returned).
//   anon    resident anonymous memory of the program's process (Linux
//           RssAnon + VmSwap), which Wine reports as the PagefileUsage of
//           the process's entry in NtQuerySystemInformation: its heaps and
//           other private memory, without mapped files
//   rss     its resident set (WorkingSetSize of the same entry)
//   gdi     GDI objects alive in the process: the entries in use in the
//           process's GDI handle table, which Wine keeps in the process's
//           memory at PEB.GdiSharedHandleTable (read with ReadProcessMemory)
//   windows windows the process owns: top-level, their descendants and
//           message-only windows (the USER objects a form program makes;
//           Wine offers no count of the others, such as cursors)
//   handles the size of the process's kernel handle table (HandleCount of
//           the same entry): Wine's server reports its capacity, which grows
//           in steps (32, 64, 128, ...), so a handle leak shows once the
//           table has to grow
// A stand-in program that leaked 64 KiB, a brush, an event and every tenth
// tick a window five times a second showed in every measure.
#include <windows.h>
#include <winternl.h>
// After windows.h.
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "forms/handles.h"
#include "program_driver.h"
#include "wine_test_support.h"

namespace wine_testing {
namespace {

int RunSeconds = 180;
int SampleEverySeconds = 5;

using forms::unique_kernel_handle;

// One sample of the program's process.
struct TSample {
  double Seconds = 0;
  std::int64_t Anon = 0;  // bytes
  std::int64_t Rss = 0;   // bytes
  std::int64_t Gdi = 0;
  std::int64_t Windows = 0;
  std::int64_t Handles = 0;
};

// The start of the x64 SYSTEM_PROCESS_INFORMATION entry, up to the memory
// counters Wine fills in.
struct TProcessEntry {
  ULONG NextEntryOffset;
  ULONG NumberOfThreads;
  BYTE Reserved1[48];
  UNICODE_STRING ImageName;
  LONG BasePriority;
  HANDLE UniqueProcessId;
  HANDLE InheritedFromUniqueProcessId;
  ULONG HandleCount;
  ULONG SessionId;
  ULONG_PTR UniqueProcessKey;
  SIZE_T PeakVirtualSize;
  SIZE_T VirtualSize;
  ULONG PageFaultCount;
  SIZE_T PeakWorkingSetSize;
  SIZE_T WorkingSetSize;
  SIZE_T QuotaPeakPagedPoolUsage;
  SIZE_T QuotaPagedPoolUsage;
  SIZE_T QuotaPeakNonPagedPoolUsage;
  SIZE_T QuotaNonPagedPoolUsage;
  SIZE_T PagefileUsage;
  SIZE_T PeakPagefileUsage;
};
static_assert(offsetof(TProcessEntry, HandleCount) == 0x60);
static_assert(offsetof(TProcessEntry, PagefileUsage) == 0xB8);

// The process's entry in the system's process list, if it still runs.
std::optional<TProcessEntry> ProcessEntry(DWORD processId) {
  static std::vector<BYTE> buffer(1 << 20);
  ULONG length = 0;
  while (::NtQuerySystemInformation(SystemProcessInformation, buffer.data(),
                                    static_cast<ULONG>(buffer.size()), &length) != 0) {
    if (buffer.size() > (64u << 20)) {
      return std::nullopt;
    }
    buffer.resize(buffer.size() * 2);
  }
  for (std::size_t offset = 0;;) {
    TProcessEntry entry;
    std::memcpy(&entry, buffer.data() + offset, sizeof entry);
    if (reinterpret_cast<ULONG_PTR>(entry.UniqueProcessId) == processId) {
      return entry;
    }
    if (entry.NextEntryOffset == 0) {
      return std::nullopt;
    }
    offset += entry.NextEntryOffset;
  }
}

// Wine's GDI handle table: 65,536 entries of 24 bytes, the object type at
// byte 14, zero in a free entry.
constexpr std::size_t GdiEntries = 0x10000;
constexpr std::size_t GdiEntrySize = 24;
constexpr std::size_t GdiTypeOffset = 14;
// PEB.GdiSharedHandleTable in the x64 PEB.
constexpr std::size_t PebGdiTableOffset = 0xF8;

std::optional<std::int64_t> GdiObjectCount(HANDLE process) {
  PROCESS_BASIC_INFORMATION basic{};
  ULONG length = 0;
  if (::NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic,
                                  &length) != 0) {
    return std::nullopt;
  }
  void* table = nullptr;
  SIZE_T read = 0;
  if (!::ReadProcessMemory(process,
                           reinterpret_cast<BYTE*>(basic.PebBaseAddress) + PebGdiTableOffset,
                           &table, sizeof table, &read) ||
      table == nullptr) {
    return std::nullopt;
  }
  static std::vector<BYTE> entries(GdiEntries * GdiEntrySize);
  if (!::ReadProcessMemory(process, table, entries.data(), entries.size(), &read) ||
      read != entries.size()) {
    return std::nullopt;
  }
  std::int64_t live = 0;
  for (std::size_t i = 0; i < GdiEntries; ++i) {
    live += entries[i * GdiEntrySize + GdiTypeOffset] != 0;
  }
  return live;
}

struct TWindowCount {
  DWORD ProcessId;
  std::int64_t Count = 0;
};

BOOL CALLBACK CountChild(HWND window, LPARAM context) {
  auto* count = reinterpret_cast<TWindowCount*>(context);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  count->Count += owner == count->ProcessId;
  return TRUE;
}

BOOL CALLBACK CountTree(HWND window, LPARAM context) {
  CountChild(window, context);
  ::EnumChildWindows(window, CountChild, context);
  return TRUE;
}

std::int64_t WindowCount(DWORD processId) {
  TWindowCount count{processId};
  ::EnumWindows(CountTree, reinterpret_cast<LPARAM>(&count));
  for (HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
       window = ::FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
    CountTree(window, reinterpret_cast<LPARAM>(&count));
  }
  return count.Count;
}

// Samples the process of `window` every SampleEverySeconds while `act`
// (called over and over, each call short) keeps it busy, for RunSeconds.
class TProbe {
 public:
  explicit TProbe(HWND window) {
    ::GetWindowThreadProcessId(window, &FProcessId);
    FProcess.reset(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, FProcessId));
    EXPECT_TRUE(FProcess) << "OpenProcess failed: " << ::GetLastError();
    ::QueryPerformanceCounter(&FStart);
    ReportOtherMeasures();
  }

  template <typename Act>
  void Run(Act act) {
    double nextSample = 0;
    std::printf("%8s %10s %10s %6s %8s %8s\n", "seconds", "anon KiB", "rss KiB", "gdi", "windows",
                "handles");
    for (;;) {
      const double now = Seconds();
      if (now >= nextSample) {
        if (!Sample(now)) {
          return;
        }
        nextSample += SampleEverySeconds;
        if (now >= RunSeconds) {
          return;
        }
      }
      act();
    }
  }

  void Summarise() const {
    ASSERT_GE(FSamples.size(), 4u) << "too few samples";
    std::size_t warm = 0;
    while (warm < FSamples.size() &&
           FSamples[warm].Seconds < std::max(30.0, RunSeconds / 5.0) - 0.5) {
      ++warm;
    }
    if (FSamples.size() - warm < 3) {
      warm = 0;
    }
    std::printf("after warm-up from %.0f s (%zu samples)\n", FSamples[warm].Seconds,
                FSamples.size() - warm);
    // Noise allowed after warm-up: a few objects in flight during an action,
    // and a little heap.
    Summarise("anon KiB", &TSample::Anon, 1024, warm, 512 * 1024);
    Summarise("rss KiB", &TSample::Rss, 1024, warm, 2048 * 1024);
    Summarise("gdi", &TSample::Gdi, 1, warm, 4);
    Summarise("windows", &TSample::Windows, 1, warm, 0);
    Summarise("handles", &TSample::Handles, 1, warm, 0);
  }

 private:
  double Seconds() const {
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - FStart.QuadPart) /
           static_cast<double>(frequency.QuadPart);
  }

  void ReportOtherMeasures() {
    if (!FProcess) {
      return;
    }
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    const BOOL memoryRead = ::GetProcessMemoryInfo(
        FProcess.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    std::printf(
        "GetProcessMemoryInfo: %s, PrivateUsage %zu, WorkingSetSize %zu; "
        "GetGuiResources: GDI %lu, USER %lu\n",
        memoryRead ? "ok" : "failed", static_cast<std::size_t>(memory.PrivateUsage),
        static_cast<std::size_t>(memory.WorkingSetSize),
        ::GetGuiResources(FProcess.get(), GR_GDIOBJECTS),
        ::GetGuiResources(FProcess.get(), GR_USEROBJECTS));
  }

  bool Sample(double now) {
    const std::optional<TProcessEntry> entry = ProcessEntry(FProcessId);
    const std::optional<std::int64_t> gdi =
        FProcess ? GdiObjectCount(FProcess.get()) : std::nullopt;
    if (!entry || !gdi) {
      ADD_FAILURE() << "the program is gone, or its figures cannot be read";
      return false;
    }
    const TSample sample{now,
                         static_cast<std::int64_t>(entry->PagefileUsage),
                         static_cast<std::int64_t>(entry->WorkingSetSize),
                         *gdi,
                         WindowCount(FProcessId),
                         entry->HandleCount};
    std::printf("%8.1f %10lld %10lld %6lld %8lld %8lld\n", sample.Seconds,
                static_cast<long long>(sample.Anon / 1024),
                static_cast<long long>(sample.Rss / 1024), static_cast<long long>(sample.Gdi),
                static_cast<long long>(sample.Windows), static_cast<long long>(sample.Handles));
    std::fflush(stdout);
    FSamples.push_back(sample);
    return true;
  }

  void Summarise(const char* name, std::int64_t TSample::*measure, std::int64_t unit,
                 std::size_t warm, std::int64_t allowed) const {
    auto value = [&](std::size_t i) { return FSamples[i].*measure; };
    auto largest = [&](std::size_t from, std::size_t to) {
      std::int64_t most = value(from);
      for (std::size_t i = from; i < to; ++i) {
        most = std::max(most, value(i));
      }
      return most;
    };
    const std::size_t n = FSamples.size();
    const std::size_t third = std::max<std::size_t>(1, (n - warm) / 3);
    const std::int64_t growth = largest(n - third, n) - largest(warm, warm + third);
    std::printf(
        "%-9s run: first %lld last %lld max %lld | after warm-up: first %lld last %lld max %lld, "
        "growth %lld (%s)\n",
        name, static_cast<long long>(value(0) / unit), static_cast<long long>(value(n - 1) / unit),
        static_cast<long long>(largest(0, n) / unit), static_cast<long long>(value(warm) / unit),
        static_cast<long long>(value(n - 1) / unit),
        static_cast<long long>(largest(warm, n) / unit), static_cast<long long>(growth / unit),
        growth <= allowed ? "flat" : "GROWS");
    EXPECT_LE(growth, allowed) << name;
  }

  DWORD FProcessId = 0;
  unique_kernel_handle FProcess;
  LARGE_INTEGER FStart{};
  std::vector<TSample> FSamples;
};

TEST(LeakProbe, SaverRunningForMinutes) {
  UseRealPixels();
  std::printf("screen %d x %d, run %d s, a sample every %d s\n", ::GetSystemMetrics(SM_CXSCREEN),
              ::GetSystemMetrics(SM_CYSCREEN), RunSeconds, SampleEverySeconds);
  // Over the banner, where movement ends nothing; the probe moves it no more.
  MoveMouseTo(5, 5);
  TVimbProcess saver(L"/s");
  HWND window = saver.WaitForWindow();
  ASSERT_NE(window, nullptr);
  RECT rect;
  ::GetWindowRect(window, &rect);
  std::printf("saver window %ld x %ld\n", rect.right - rect.left, rect.bottom - rect.top);
  TProbe probe(window);
  probe.Run([] { Pause(100); });
  EXPECT_TRUE(saver.Running());
  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
  probe.Summarise();
}

constexpr const wchar_t* HttpCommandKey = L"Software\\Classes\\http\\shell\\open\\command";

// While it lives, http addresses go to url_recorder.exe (beside this
// program), which appends them to opened-urls.txt; the prefix's handler is
// put back after.
class THttpToRecorder {
 public:
  THttpToRecorder() {
    HKEY key = nullptr;
    EXPECT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, HttpCommandKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    FKey.reset(key);
    wchar_t old[1024] = {};
    DWORD size = sizeof old - sizeof(wchar_t);
    DWORD kind = REG_NONE;
    if (::RegQueryValueExW(key, nullptr, nullptr, &kind, reinterpret_cast<BYTE*>(old), &size) ==
        ERROR_SUCCESS) {
      FOld = old;
    }
    Set(L"\"" + ProgramFolder() + L"url_recorder.exe\" \"%1\"");
    ::DeleteFileW(Log().c_str());
  }
  THttpToRecorder(const THttpToRecorder&) = delete;
  ~THttpToRecorder() {
    if (FOld) {
      Set(*FOld);
    } else {
      ::RegDeleteValueW(FKey.get(), nullptr);
    }
  }
  static std::wstring Log() { return ProgramFolder() + L"opened-urls.txt"; }
  static std::size_t Opened() {
    std::ifstream log{std::filesystem::path(Log())};
    std::size_t lines = 0;
    for (std::string line; std::getline(log, line);) {
      ++lines;
    }
    return lines;
  }

 private:
  void Set(const std::wstring& command) {
    ::RegSetValueExW(FKey.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                     static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  }
  forms::unique_hkey FKey;
  std::optional<std::wstring> FOld;
};

void ClickOn(HWND window) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  MoveMouseTo((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  PressButton(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

TEST(LeakProbe, DialogDrivenForMinutes) {
  UseRealPixels();
  std::printf("screen %d x %d, run %d s, a sample every %d s\n", ::GetSystemMetrics(SM_CXSCREEN),
              ::GetSystemMetrics(SM_CYSCREEN), RunSeconds, SampleEverySeconds);
  THttpToRecorder recorder;
  TVimbProcess program(L"/c");
  HWND dialog = program.WaitForWindow(L"TSettingsForm", L"Screensaver Settings");
  ASSERT_NE(dialog, nullptr);
  HWND link = ::FindWindowExW(dialog, nullptr, L"TLabel", nullptr);
  HWND group = ::FindWindowExW(dialog, nullptr, L"TRadioGroup", nullptr);
  HWND bits = ::FindWindowExW(group, nullptr, L"BUTTON", L"Bits");
  HWND integers = ::FindWindowExW(group, nullptr, L"BUTTON", L"Integers");
  ASSERT_TRUE(link && bits && integers);
  RECT frame;
  ::GetWindowRect(dialog, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  Pause(300);

  long cycles = 0;
  bool opening = true;
  TProbe probe(dialog);
  probe.Run([&] {
    // The link, once the last address has reached the recorder.
    const std::size_t opened = THttpToRecorder::Opened();
    ClickOn(link);
    for (int wait = 0; wait < 100 && THttpToRecorder::Opened() == opened; ++wait) {
      Pause(50);
    }
    opening = opening && THttpToRecorder::Opened() > opened;
    ClickOn(integers);
    ClickOn(bits);
    for (const int grow : {40, 160, 0}) {
      ::SetWindowPos(dialog, nullptr, 0, 0, width + grow, height + grow / 2,
                     SWP_NOMOVE | SWP_NOZORDER);
      Pause(50);
    }
    ++cycles;
  });
  std::printf("%ld cycles, %zu addresses opened\n", cycles, THttpToRecorder::Opened());
  EXPECT_TRUE(opening) << "a click on the link opened nothing";
  EXPECT_TRUE(program.Running());
  PressKey(VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(5000), 0u);
  probe.Summarise();
}

}  // namespace
}  // namespace wine_testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::sscanf(argv[i], "--seconds=%d", &wine_testing::RunSeconds) == 1 ||
        std::sscanf(argv[i], "--every=%d", &wine_testing::SampleEverySeconds) == 1) {
      continue;
    }
    std::fprintf(stderr, "usage: leak_probe [--seconds=N] [--every=N] [gtest flags]\n");
    return 2;
  }
  if (wine_testing::RunSeconds < 1 || wine_testing::SampleEverySeconds < 1) {
    std::fprintf(stderr, "--seconds and --every take a positive number\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
