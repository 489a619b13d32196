#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "forms/events.h"
#include "forms/graphics.h"
#include "forms/handles.h"

namespace forms {

class TTimer;

enum class TAlign { alNone, alTop };

// Shift, Ctrl and Alt as they are held while the current message was sent.
TShiftState KeyboardShiftState();

// A control with a window of its own: the base of forms and their controls.
//
// Every window of the program runs through one window procedure, which finds
// the object (attached when the window is created) and turns messages into
// the typed handlers below; an error a handler raises goes to the
// application's error box and the program goes on.
class TWinControl {
 public:
  TWinControl(const TWinControl&) = delete;
  TWinControl& operator=(const TWinControl&) = delete;
  virtual ~TWinControl();

  HWND Handle() const { return FHandle.get(); }
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Whether the window is on the screen (made and shown).
  bool Showing() const { return FHandle && ::IsWindowVisible(Handle()); }

  // Design-time properties; changes after creation reach the window.
  void SetBounds(int left, int top, int width, int height);
  // The size inside the frame; the window's size follows from its frame.
  void SetClientSize(int width, int height);
  int Width() const;
  int Height() const;
  int ClientWidth() const;
  int ClientHeight() const;
  void SetAlign(TAlign align) { FAlign = align; }
  void SetVisible(bool visible);
  void SetColor(TColor color);
  TColor Color() const { return FColor; }
  void SetCaption(std::wstring caption);
  // A control uses its parent's font until it is given one of its own.
  virtual void SetFont(const TFont& font);
  void SetFontColor(TColor color);
  void Invalidate();

  // Lays the control out, and its controls, for `dpi` dots per inch: places,
  // sizes and font heights in proportion to the 96-DPI design values, which
  // stay as they were, so the layout can follow the DPI again and again.
  // With the windows made, they move and take their new fonts.
  void ScaleForDpi(int dpi);
  // The DPI the control is laid out for.
  int Dpi() const { return FDpi; }

  // The control a window belongs to; null for windows of no control.
  static TWinControl* FromHandle(HWND window);

  // Runs OnClick, as a left press and release over the control does.
  void Click();
  // Gives the control the keyboard focus.
  virtual void SetFocus();

  TNotifyEvent OnClick;
  TKeyEvent OnKeyDown;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;

 protected:
  // `parent` is null for a top-level window.
  explicit TWinControl(TWinControl* parent) : FParent(parent) {
    if (parent != nullptr) {
      parent->FControls.push_back(this);
      FFont = parent->FFont;
    }
  }

  struct TCreateParams {
    const wchar_t* ClassName = L"";
    UINT ClassStyle = 0;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = CW_USEDEFAULT;  // CW_USEDEFAULT: where the system places it
    int Y = CW_USEDEFAULT;
    int Width = 0;  // the whole window, frame included
    int Height = 0;
    HWND Parent = nullptr;
    // A class of the system's (a button, say): its own procedure runs
    // behind this control's handlers, and it paints itself.
    bool SystemClass = false;
  };
  virtual TCreateParams CreateParams() const;
  // After the window is made, before the child controls' windows.
  virtual void CreatedHandle();

  // Makes the window, then the windows of the child controls, then starts
  // the timers that are enabled. Throws EFormsError when the system refuses.
  void CreateHandle();

  // Messages not turned into handlers here; the default procedure by default.
  virtual LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void Paint(HDC dc);
  // The caption in the control's font and font colour, over what is there.
  void DrawCaption(HDC dc, UINT format);
  virtual void Resize();
  // After ScaleForDpi with the window made: anything the control made from
  // its font or size is made again.
  virtual void DpiChanged();
  // A notification the control sent its parent (WM_COMMAND), and the
  // drawing an owner-drawn control asks for, handed back to the control.
  virtual void Notified(WORD code);
  virtual void DrawItem(const DRAWITEMSTRUCT& item);
  // Left presses capture the mouse until release (the control keeps it).
  bool FCaptureMouse = false;

  TWinControl* FParent;
  std::vector<TWinControl*> FControls;
  std::wstring FCaption;
  TFont FFont;
  TColor FColor = clBtnFace;
  bool FVisible = true;
  int FClientWidth = -1;  // -1 while the size is the window's
  int FClientHeight = -1;

 private:
  friend class TTimer;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void AlignControls();
  void InheritFont(const TFont& font);
  void EraseBackground(HDC dc);

  unique_hwnd FHandle;
  int FLeft = CW_USEDEFAULT;
  int FTop = CW_USEDEFAULT;
  int FWidth = 0;
  int FHeight = 0;
  bool FParentFont = true;
  TAlign FAlign = TAlign::alNone;
  std::vector<TTimer*> FTimers;
  WNDPROC FSystemProc = nullptr;
  bool FClicked = false;  // a left press that may become a click

  // Places, sizes and font height as designed, at 96 DPI; kept from the
  // first scaling on.
  struct TDesign {
    int Left, Top, Width, Height, ClientWidth, ClientHeight, FontHeight;
  };
  std::optional<TDesign> FDesign;
  int FDpi = 96;
};

}  // namespace forms
