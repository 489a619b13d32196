#include "forms/form.h"

#include "forms/application.h"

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
  if (FPosition == TPosition::poScreenCenter) {
    params.X = (::GetSystemMetrics(SM_CXSCREEN) - params.Width) / 2;
    params.Y = (::GetSystemMetrics(SM_CYSCREEN) - params.Height) / 2;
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
  CreateHandle();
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
  ::UpdateWindow(Handle());
}

void TForm::Close() {
  if (HandleAllocated()) {
    ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
  }
}

LRESULT TForm::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY && Application().MainForm() == this) {
    ::PostQuitMessage(0);
  }
  return TWinControl::DefaultHandler(message, wParam, lParam);
}

void TForm::Paint(HDC) {
  if (OnPaint) {
    OnPaint();
  }
}

}  // namespace forms
