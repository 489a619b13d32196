#include "forms/application.h"

#include <windows.h>

#include <stdexcept>

#include "forms/error_text.h"
#include "forms/wide_text.h"

namespace forms {

TApplication& Application() {
  static TApplication application;
  return application;
}

void TApplication::HandleException(std::exception_ptr error) {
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
