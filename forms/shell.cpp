/*
 * Passes the target to the Windows shell as ANSI text.
 */
#include "forms/shell.h"

#include <windows.h>

#include <shellapi.h>

namespace forms {

void ShellOpen(const std::string& target) {
  ::ShellExecuteA(::GetDesktopWindow(), "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace forms
