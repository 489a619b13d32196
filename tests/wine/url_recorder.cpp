// Stands in for the web browser in the tests: the test prefix's http handler
// runs it with the address, and it appends that line to opened-urls.txt
// beside itself.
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
  std::fwprintf(file, L"%ls\n", argc > 1 ? argv[1] : L"");
  std::fclose(file);
  return 0;
}
