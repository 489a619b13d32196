#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <vector>

#include "forms/handles.h"

namespace wine_testing {

using forms::unique_kernel_handle;

// Cuts after the last backslash: "Z:\t\a.exe" gives "Z:\t\", so a file name can be appended
// directly.
std::wstring ProgramFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
  std::wstring folder(path.data(), length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

int RunProcess(const std::wstring& commandLine, DWORD timeoutMs, std::string* output) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (output != nullptr) {
    ::CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  }
  unique_kernel_handle reader(readEnd);
  unique_kernel_handle writer(writeEnd);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (output != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  }
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line it is given, so it gets a modifiable copy.
  std::wstring line = commandLine;
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, output != nullptr, 0, nullptr,
                        nullptr, &startup, &process)) {
    return -2;
  }
  unique_kernel_handle processHandle(process.hProcess);
  unique_kernel_handle threadHandle(process.hThread);
  // The child has its own copy of the write end. If this one stayed open, ReadFile below would
  // never see the end of the pipe.
  writer.reset();

  if (output != nullptr) {
    char buffer[4096];
    DWORD read = 0;
    // Draining the pipe before waiting keeps a child with much output from blocking on a full
    // pipe.
    while (::ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      output->append(buffer, read);
    }
  }
  if (::WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 99);
    return -1;
  }
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  return static_cast<int>(exitCode);
}

bool KeyExists(const char* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(key);
  return true;
}

void DeleteCompanyKey() {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, CompanyKey);
  // The delete's result is ignored because the key may not exist; what counts is that it is gone
  // afterwards.
  ASSERT_FALSE(KeyExists(CompanyKey));
}

void StoreType(DWORD kind, const std::string& data) {
  HKEY key = nullptr;
  // Creates the missing parent keys too, so this works right after DeleteCompanyKey.
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  forms::unique_hkey owner(key);
  ASSERT_EQ(::RegSetValueExA(key, "Type", 0, kind, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
}

// Looks at least once, even with a timeout of 0. The unsigned subtraction stays right when the
// tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
HWND WaitForTopWindow(const wchar_t* className, const wchar_t* caption, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  do {
    if (HWND window = ::FindWindowW(className, caption)) {
      return window;
    }
    ::Sleep(10);
  } while (::GetTickCount() - start < timeoutMs);
  return nullptr;
}

// The thread starts during construction and uses the other members, so FThread must stay declared
// last.
TBoxAnswerer::TBoxAnswerer(std::wstring caption)
    : FCaption(std::move(caption)), FThread([this] {
        while (!FDone) {
          if (HWND box = ::FindWindowW(L"#32770", FCaption.c_str())) {
            wchar_t text[512] = {};
            ::GetDlgItemTextW(box, 0xFFFF, text, 512);
            FText = text;
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            return;
          }
          ::Sleep(25);
        }
      }) {}

TBoxAnswerer::~TBoxAnswerer() {
  Stop();
}

// Ends the watch before reading, so call it once the box has had its chance to appear; the join
// makes FText safe to read.
std::wstring TBoxAnswerer::Text() {
  Stop();
  return FText;
}

void TBoxAnswerer::Stop() {
  FDone = true;
  // Text and the destructor both come here, and a thread can be joined only once.
  if (FThread.joinable()) {
    FThread.join();
  }
}

}  // namespace wine_testing
