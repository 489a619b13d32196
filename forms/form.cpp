#include "forms/form.h"

#include "forms/application.h"
#include "forms/bitbtn.h"
#include "forms/dialog_rules.h"
#include "forms/screen.h"

namespace forms {

TForm::~TForm() = default;

TWinControl::TCreateParams TForm::CreateParams() const {
  TCreateParams params = TWinControl::CreateParams();
  params.ClassName = FClassName;
  // Its own drawing context, which the canvas keeps for the window's life.
  params.ClassStyle = CS_OWNDC | CS_DBLCLKS;
  params.Style &= ~WS_VISIBLE;
  params.Parent = FOwner;
  if (FBorderStyle == TBorderStyle::bsNone) {
    params.Style |= WS_POPUP;
  } else {
    params.Style |= WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
  }
  if (FFormStyle == TFormStyle::fsStayOnTop) {
    params.ExStyle |= WS_EX_TOPMOST;
  }
  if (FClientWidth >= 0) {
    // The frame for the DPI the form is laid out for, which may not be the
    // system's (the scale changed without signing out, another monitor).
    RECT frame{0, 0, FClientWidth, FClientHeight};
    ::AdjustWindowRectExForDpi(&frame, params.Style, FALSE, params.ExStyle, Dpi());
    params.Width = frame.right - frame.left;
    params.Height = frame.bottom - frame.top;
  }
  if (FPosition == TPosition::poScreenCenter) {
    params.X = CentredOrigin(::GetSystemMetrics(SM_CXSCREEN), params.Width);
    params.Y = CentredOrigin(::GetSystemMetrics(SM_CYSCREEN), params.Height);
  }
  return params;
}

void TForm::SetFont(const TFont& font) {
  TWinControl::SetFont(font);
  if (FCanvas) {
    FCanvas->SetFont(font);
  }
}

TCanvas& TForm::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TCanvas>(Handle());
    FCanvas->SetFont(FFont);
  }
  return *FCanvas;
}

void TForm::Create(HWND owner) {
  FOwner = owner;
  if (FScaled) {
    ScaleForDpi(PrimaryMonitorDpi());
  }
  CreateHandle();
  if (OnDisplayPower != nullptr) {
    FDisplayPowerNotification = NotifyDisplayPower(Handle());
  }
  try {
    if (OnCreate) {
      OnCreate();
    }
  } catch (...) {
    Application().HandleException();
  }
}

void TForm::Show() {
  FVisible = true;
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetForegroundWindow(Handle());
  // Named, not looked up: Windows' GetNextDlgTabItem finds no first tab
  // stop from NULL, whatever Wine does.
  if (FActiveControl != nullptr) {
    FActiveControl->SetFocus();
  } else {
    SetFocus();
  }
  ::UpdateWindow(Handle());
}

void TForm::Close() {
  if (HandleAllocated()) {
    ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
  }
}

bool TForm::IsDialogMessage(MSG& message) {
  if (FDefaultButton == nullptr && FCancelButton == nullptr) {
    return false;  // no dialog: every key reaches the handlers
  }
  if (message.hwnd != Handle() && !::IsChild(Handle(), message.hwnd)) {
    return false;
  }
  if (message.message == WM_KEYDOWN) {
    const bool cancelHasFocus = FCancelButton != nullptr && ::GetFocus() == FCancelButton->Handle();
    switch (
        DialogKeyAction(static_cast<TKey>(message.wParam), KeyboardShiftState(), cancelHasFocus)) {
      case TDialogKeyAction::PressDefault:
        if (FDefaultButton != nullptr) {
          FDefaultButton->Click();
        }
        return true;
      case TDialogKeyAction::PressCancel:
        if (FCancelButton != nullptr) {
          FCancelButton->Click();
        }
        return true;
      case TDialogKeyAction::None:
        if (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) {
          return true;  // with a modifier held: nothing at all
        }
        break;
    }
  }
  return ::IsDialogMessageW(Handle(), &message) != FALSE;
}

LRESULT TForm::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      FDisplayPowerNotification.reset();
      if (Application().MainForm() == this) {
        ::PostQuitMessage(0);
      }
      break;
    case WM_ACTIVATEAPP:
      // Windows of this thread (an error box) are no other program.
      if (wParam == FALSE && OnAppDeactivate) {
        OnAppDeactivate();
      }
      break;
    case WM_DISPLAYCHANGE:
      if (OnDisplayChange) {
        OnDisplayChange();
      }
      break;
    case WM_SYSCOMMAND:
      if (OnSysCommand) {
        // The low four bits are the system's own.
        const TSysCommand command =
            (wParam & 0xFFF0) == SC_SCREENSAVE ? TSysCommand::scScreenSave : TSysCommand::scOther;
        bool handled = false;
        OnSysCommand(command, handled);
        if (handled) {
          return 0;
        }
      }
      break;
    case WM_POWERBROADCAST:
      if (OnDisplayPower) {
        if (const std::optional<TDisplayPower> power = DisplayPowerOf(wParam, lParam)) {
          OnDisplayPower(*power);
          return TRUE;
        }
      }
      break;
    case WM_DPICHANGED:
      // A scaled form follows its monitor's DPI: the layout from the design
      // values, the frame where the system suggests.
      if (FScaled) {
        ScaleForDpi(HIWORD(wParam));
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(Handle(), nullptr, suggested.left, suggested.top,
                       suggested.right - suggested.left, suggested.bottom - suggested.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      break;
  }
  return TWinControl::DefaultHandler(message, wParam, lParam);
}

void TForm::Paint(HDC) {
  if (OnPaint) {
    OnPaint();
  }
}

}  // namespace forms
