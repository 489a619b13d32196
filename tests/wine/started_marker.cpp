// Leaves a mark that this test program got as far as its own code. Wine that
// fails to start a program exits at once, and with WINEDEBUG=-all without a
// word; cmake/wine-exec tries a start again only when it finds no mark, so a
// failing test is never run twice.
#include <windows.h>

#include "forms/handles.h"

namespace {

using forms::unique_kernel_handle;

[[maybe_unused]] const bool Marked = [] {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"VIMB_WINE_EXEC_STARTED", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return false;
  }
  const HANDLE file =
      ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  const unique_kernel_handle closed(file);
  return true;
}();

}  // namespace
