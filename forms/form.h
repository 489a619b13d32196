#pragma once

#include <memory>

#include "forms/canvas.h"
#include "forms/control.h"

namespace forms {

enum class TBorderStyle { bsNone, bsSizeable };
enum class TFormStyle { fsNormal, fsStayOnTop };
// Where the window first shows: where the system puts it, or centred on the
// primary monitor.
enum class TPosition { poDefault, poScreenCenter };

// A top-level window built from its design-time properties. The window is
// made by Create, before the creation handler runs; the application's
// message loop shows it.
class TForm : public TWinControl {
 public:
  // The window class is named after the form's class.
  explicit TForm(const wchar_t* className) : TWinControl(nullptr), FClassName(className) {}
  ~TForm() override;

  void SetBorderStyle(TBorderStyle style) { FBorderStyle = style; }
  void SetFormStyle(TFormStyle style) { FFormStyle = style; }
  void SetPosition(TPosition position) { FPosition = position; }
  void SetFont(const TFont& font) override;

  // Drawing on the form, in its own font to begin with.
  TCanvas& Canvas();

  // Makes the window and its controls, then runs OnCreate; an error there
  // is shown, and the window stays.
  void Create(HWND owner);
  void Show();
  // Closes the window; closing the main form ends the program.
  void Close();

  TNotifyEvent OnCreate;
  TNotifyEvent OnPaint;

 protected:
  TCreateParams CreateParams() const override;
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

 private:
  const wchar_t* FClassName;
  TBorderStyle FBorderStyle = TBorderStyle::bsSizeable;
  TFormStyle FFormStyle = TFormStyle::fsNormal;
  TPosition FPosition = TPosition::poDefault;
  HWND FOwner = nullptr;
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace forms
