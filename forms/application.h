#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/events.h"
#include "forms/form.h"
#include "forms/handles.h"

namespace forms {

// The application object: its title, its forms and message loop, the pointer
// over its windows, and the one place where errors are shown.
class TApplication {
 public:
  // Names the task-bar button and titles the error boxes.
  void SetTitle(std::wstring title);
  const std::wstring& Title() const { return FTitle; }

  // Makes a form (window, controls, creation handler); the first one made is
  // the main form. Throws EFormsError when the system refuses the window.
  template <class Form>
  Form& CreateForm() {
    auto form = std::make_unique<Form>();
    Form& created = *form;
    FForms.push_back(std::move(form));
    if (FMainForm == nullptr) {
      FMainForm = &created;
    }
    created.Create(Handle());
    return created;
  }
  TForm* MainForm() const { return FMainForm; }

  // Shows the main form, then runs the message loop until it closes.
  void Run();

  // Runs the program. An error that escapes it (one no window handler
  // caught) is shown, and the result is then 1; otherwise 0.
  int Execute(const std::function<void()>& program);

  // The pointer over all the application's windows; crNone hides it.
  void SetCursor(TCursor cursor);
  TCursor Cursor() const { return FCursor; }
  HCURSOR CursorHandle() const;

  // The default error handler: an error box with the message, after which
  // the program goes on. Call it from a catch block or with a captured error.
  void HandleException(std::exception_ptr error = std::current_exception());
  // The error box itself: error icon, OK button, the application title.
  void ShowException(const std::exception& error);

  // The hidden window that owns the forms and carries the task-bar button.
  HWND Handle();

 private:
  std::wstring FTitle;
  unique_hwnd FHandle;
  std::vector<std::unique_ptr<TForm>> FForms;
  TForm* FMainForm = nullptr;
  TCursor FCursor = crDefault;
};

// The one application object of the process.
TApplication& Application();

}  // namespace forms
