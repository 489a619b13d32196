// Stands in for the web browser in the tests: the test prefix's http handler
// runs it with the address, and it appends a line to opened-urls.txt beside
// itself: the address, a blank, and the show command its first window was
// given (-1 when none was).
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring log(path, length);
  log = log.substr(0, log.find_last_of(L'\\') + 1) + L"opened-urls.txt";
  FILE* file = _wfopen(log.c_str(), L"a");
  if (file == nullptr) {
    return 1;
  }
  STARTUPINFOW startup{};
  ::GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : -1;
  std::fwprintf(file, L"%ls %d\n", argc > 1 ? argv[1] : L"", show);
  std::fclose(file);
  return 0;
}
