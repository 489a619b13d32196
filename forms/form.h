#pragma once

#include <windows.h>

#include <memory>

#include "forms/canvas.h"
#include "forms/control.h"
#include "forms/display_power.h"

namespace forms {

class TBitBtn;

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
  // Laid out at 96 dots per inch and scaled, when it is made, to the DPI of
  // the primary monitor; later to the DPI of the monitor it is moved to.
  void SetScaled(bool scaled) { FScaled = scaled; }
  void SetFont(const TFont& font) override;
  // The control that takes the focus when the form shows; the form itself
  // while none is set.
  void SetActiveControl(TWinControl* control) { FActiveControl = control; }

  // Drawing on the form, in its own font to begin with.
  TCanvas& Canvas();

  // Makes the window and its controls, then runs OnCreate; an error there
  // is shown, and the window stays.
  void Create(HWND owner);
  void Show();
  // Closes the window; closing the main form ends the program.
  void Close();

  // Enter, Esc and the keys that move the focus between controls, for a
  // message on its way to this form or one of its controls. True when the
  // message was such a key and has been handled.
  bool IsDialogMessage(MSG& message);

  TNotifyEvent OnCreate;
  TNotifyEvent OnPaint;
  // Another program's window became the active one.
  TNotifyEvent OnAppDeactivate;
  // Monitors came, went, or changed their size or place.
  TNotifyEvent OnDisplayChange;
  TSysCommandEvent OnSysCommand;
  // The displays turned off, on or dimmed; a form with this handler asks to
  // hear of it from its creation until its window goes.
  TDisplayPowerEvent OnDisplayPower;

 protected:
  TCreateParams CreateParams() const override;
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

 private:
  friend class TBitBtn;  // a button makes itself the default or cancel one

  const wchar_t* FClassName;
  TBorderStyle FBorderStyle = TBorderStyle::bsSizeable;
  TFormStyle FFormStyle = TFormStyle::fsNormal;
  TPosition FPosition = TPosition::poDefault;
  bool FScaled = false;
  HWND FOwner = nullptr;
  std::unique_ptr<TCanvas> FCanvas;
  TBitBtn* FDefaultButton = nullptr;
  TBitBtn* FCancelButton = nullptr;
  TWinControl* FActiveControl = nullptr;
  unique_power_notification FDisplayPowerNotification;
};

}  // namespace forms
