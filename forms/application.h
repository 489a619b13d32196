#pragma once

#include <exception>
#include <string>

namespace forms {

// The application object: its title and the one place where errors are shown.
class TApplication {
 public:
  // Names the task-bar button and titles the error boxes.
  void SetTitle(std::wstring title) { FTitle = std::move(title); }
  const std::wstring& Title() const { return FTitle; }

  // The default error handler: an error box with the message, after which
  // the program goes on. Call it from a catch block or with a captured error.
  void HandleException(std::exception_ptr error = std::current_exception());
  // The error box itself: error icon, OK button, the application title.
  void ShowException(const std::exception& error);

 private:
  std::wstring FTitle;
};

// The one application object of the process.
TApplication& Application();

}  // namespace forms
