// Kept running beside the Windows tests: while one GUI program lives, Wine
// keeps its desktop process, instead of starting it for every test (~1.3 s).
// Given a path (its whole command line), it creates that file once the desktop is up, so the tests
// start only then (a test program that started the desktop itself would leave
// it holding CTest's output pipe).
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR readyFile, int) {
  HWND window = ::CreateWindowExW(0, L"STATIC", L"vimb wine keepalive", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
  if (window == nullptr || ::GetDesktopWindow() == nullptr) {
    return 1;
  }
  if (readyFile != nullptr && readyFile[0] != '\0') {
    ::CloseHandle(::CreateFileA(readyFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  }
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::DispatchMessageW(&message);
  }
  return 0;
}
