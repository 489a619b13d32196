/*
 * Holds the process's one application object, which owns the forms and the hidden window behind
 * them. Execute wraps a whole program: inside it forms are created and Run pumps messages, and
 * afterwards forms and window are torn down whether or not an error escaped. Handle makes the
 * window on demand, so a later Execute starts afresh. Errors caught here end in ShowException.
 */
#include "forms/application.h"

#include <windows.h>

#include <stdexcept>

#include "forms/error_text.h"
#include "forms/errors.h"
#include "forms/wide_text.h"

namespace forms {

namespace {

constexpr const wchar_t* ApplicationClass = L"TApplication";

}  // namespace

TApplication& Application() {
  static TApplication application;
  return application;
}

void TApplication::SetTitle(std::wstring title) {
  FTitle = std::move(title);
  // Before the window exists the title is only stored; Handle passes it on at creation.
  if (FHandle) {
    ::SetWindowTextW(FHandle.get(), FTitle.c_str());
  }
}

HWND TApplication::Handle() {
  if (!FHandle) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, L"MAINICON");
    // When Handle runs again after a teardown, the class is still registered and registering it
    // fails; the result is ignored, and the window is made from the existing class.
    windowClass.lpszClassName = ApplicationClass;
    ::RegisterClassExW(&windowClass);
    // A window without size, owner of every form: the program's one
    // task-bar button, named with the application title.
    FHandle.reset(
        ::CreateWindowExW(0, ApplicationClass, FTitle.c_str(),
                          WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                          ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2,
                          0, 0, nullptr, nullptr, instance, nullptr));
    if (!FHandle) {
      throw EFormsError("Error creating window");
    }
  }
  return FHandle.get();
}

void TApplication::Run() {
  if (FMainForm == nullptr) {
    return;
  }
  ::ShowWindow(Handle(), SW_SHOWNOACTIVATE);
  FMainForm->Show();
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the loop.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (FMainForm->IsDialogMessage(message)) {
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

int TApplication::Execute(const std::function<void()>& program) {
  int status = 0;
  try {
    program();
  } catch (const std::exception& e) {
    ShowException(e);
    status = 1;
  } catch (...) {
    ShowException(std::runtime_error("Unknown error"));
    status = 1;
  }
  // The order matters: FMainForm points into FForms, and destroying the owner window first would
  // make Windows destroy the forms' windows while their objects still exist. An error box above
  // comes before all this, with the forms still alive.
  FMainForm = nullptr;
  FForms.clear();
  FHandle.reset();
  return status;
}

// Sets the pointer at once instead of waiting for the next mouse move.
void TApplication::SetCursor(TCursor cursor) {
  FCursor = cursor;
  ::SetCursor(CursorHandle());
}

HCURSOR TApplication::CursorHandle() const {
  return FCursor == crNone ? nullptr : ::LoadCursorW(nullptr, IDC_ARROW);
}

void TApplication::HandleException(std::exception_ptr error) {
  // Outside a catch block the default argument is null, and no box appears.
  if (!error) {
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(std::runtime_error("Unknown error"));
  }
}

void TApplication::ShowException(const std::exception& error) {
  const std::wstring text = Widen(ErrorBoxText(error.what()));
  ::MessageBoxW(::GetActiveWindow(), text.c_str(), FTitle.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace forms
