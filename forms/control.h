#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "forms/events.h"
#include "forms/graphics.h"
#include "forms/handles.h"

namespace forms {

class TTimer;

enum class TAlign { alNone, alTop };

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

  // Design-time properties; changes after creation reach the window.
  void SetBounds(int left, int top, int width, int height);
  void SetClientSize(int width, int height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  int ClientWidth() const;
  int ClientHeight() const;
  void SetAlign(TAlign align) { FAlign = align; }
  void SetVisible(bool visible);
  bool Visible() const { return FVisible; }
  void SetColor(TColor color);
  TColor Color() const { return FColor; }
  void SetCaption(std::wstring caption);
  const std::wstring& Caption() const { return FCaption; }
  virtual void SetFont(const TFont& font);
  const TFont& Font() const { return FFont; }
  void Invalidate();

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
  };
  virtual TCreateParams CreateParams() const;

  // Makes the window, then the windows of the child controls, then starts
  // the timers that are enabled. Throws EFormsError when the system refuses.
  void CreateHandle();

  // Messages not turned into handlers here; the default procedure by default.
  virtual LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void Paint(HDC dc);
  virtual void Resize();
  // Left presses capture the mouse until release (the control keeps it).
  bool FCaptureMouse = false;

  TWinControl* FParent;
  std::wstring FCaption;
  TFont FFont;
  TColor FColor = clBtnFace;
  bool FVisible = true;

 private:
  friend class TTimer;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void AlignControls();
  RECT PlacedRect() const;
  void EraseBackground(HDC dc);

  unique_hwnd FHandle;
  int FLeft = CW_USEDEFAULT;
  int FTop = CW_USEDEFAULT;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = TAlign::alNone;
  std::vector<TWinControl*> FControls;
  std::vector<TTimer*> FTimers;
};

}  // namespace forms
