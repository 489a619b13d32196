#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace wine_testing {

inline constexpr const char* CompanyKey = "Software\\Quendix Software";
inline constexpr const char* ProgramKey = "Software\\Quendix Software\\Vimb Screensaver";
inline constexpr const char* SettingsKey = "Software\\Quendix Software\\Vimb Screensaver\\Settings";

// The folder of the running test program, with a trailing backslash.
std::wstring ProgramFolder();

// Runs a command line, waits for it (at most `timeoutMs`), returns its exit
// code, or -1 when it did not end in time (it is then killed). With
// `output`, the program's standard output is collected there.
int RunProcess(const std::wstring& commandLine, DWORD timeoutMs, std::string* output = nullptr);

bool KeyExists(const char* path);
// Removes the company's key and everything under it.
void DeleteCompanyKey();
// Stores Type in the test user's registry the way another program (or an
// older version) may have: as a string or as another kind.
void StoreType(DWORD kind, const std::string& data);

// A top-level window of that class and caption, once there (null after
// `timeoutMs`).
HWND WaitForTopWindow(const wchar_t* className, const wchar_t* caption, DWORD timeoutMs = 5000);

// While it lives, answers the first message box of that caption (from any
// process) with OK and keeps its text.
class TBoxAnswerer {
 public:
  explicit TBoxAnswerer(std::wstring caption);
  TBoxAnswerer(const TBoxAnswerer&) = delete;
  ~TBoxAnswerer();
  // The box's text; empty when no box came.
  std::wstring Text();

 private:
  void Stop();

  std::wstring FCaption;
  std::atomic<bool> FDone{false};
  std::wstring FText;
  std::thread FThread;
};

}  // namespace wine_testing
