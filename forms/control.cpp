/*
 * Wraps a native window in an object and routes its messages to virtual methods and event
 * callbacks. CreateHandle makes the window, then its children's, aligns them and updates the
 * timers. Bounds, caption and visibility set before that are stored; set later, they also change
 * the window. WindowProc finds the object through the window's user data, and HandleMessage runs
 * the handlers, then either ends the message or passes it to DefaultHandler. Fonts, alignment and
 * DPI changes travel down the list of children, which holds plain pointers.
 */
#include "forms/control.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "forms/application.h"
#include "forms/dialog_rules.h"
#include "forms/errors.h"
#include "forms/timer.h"

namespace forms {

namespace {

bool KeyIsDown(int key) {
  // The high bit means the key is down; the low bit is only the toggle state. GetKeyState answers
  // for the message being handled, not for the present moment.
  return (::GetKeyState(key) & 0x8000) != 0;
}

}  // namespace

TShiftState KeyboardShiftState() {
  TShiftState shift = 0;
  if (KeyIsDown(VK_SHIFT))
    shift |= ssShift;
  if (KeyIsDown(VK_CONTROL))
    shift |= ssCtrl;
  if (KeyIsDown(VK_MENU))
    shift |= ssAlt;
  return shift;
}

namespace {

// The shift state a mouse message carries in its wParam (Alt is not in it).
TShiftState MouseShiftState(WPARAM keys) {
  TShiftState shift = 0;
  if (keys & MK_SHIFT)
    shift |= ssShift;
  if (keys & MK_CONTROL)
    shift |= ssCtrl;
  if (keys & MK_LBUTTON)
    shift |= ssLeft;
  if (keys & MK_RBUTTON)
    shift |= ssRight;
  if (keys & MK_MBUTTON)
    shift |= ssMiddle;
  if (KeyIsDown(VK_MENU))
    shift |= ssAlt;
  return shift;
}

struct TMouseMessage {
  TMouseButton Button;
  bool Down;
};

// The button messages the program reacts to; the wheel and the extra
// buttons are none of them.
std::optional<TMouseMessage> MouseButtonMessage(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    // In a class that asks for double clicks, the second press arrives as this message instead of
    // a plain button-down, so it has to count as a press too.
    case WM_LBUTTONDBLCLK:
      return TMouseMessage{TMouseButton::mbLeft, true};
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return TMouseMessage{TMouseButton::mbRight, true};
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      return TMouseMessage{TMouseButton::mbMiddle, true};
    case WM_LBUTTONUP:
      return TMouseMessage{TMouseButton::mbLeft, false};
    case WM_RBUTTONUP:
      return TMouseMessage{TMouseButton::mbRight, false};
    case WM_MBUTTONUP:
      return TMouseMessage{TMouseButton::mbMiddle, false};
    default:
      return std::nullopt;
  }
}

// Window classes are registered once, at the first window of each.
void RegisterWindowClass(const wchar_t* name, UINT style, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // A name already registered keeps its first style and procedure; those passed by later calls are
  // ignored.
  if (::GetClassInfoExW(instance, name, &existing)) {
    return;
  }
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, L"MAINICON");
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  if (!::RegisterClassExW(&windowClass)) {
    throw EFormsError("Error creating window class");
  }
}

}  // namespace

TWinControl::~TWinControl() {
  // The parent is written to here, so it must still exist when a child is destroyed.
  if (FParent != nullptr) {
    std::erase(FParent->FControls, this);
  }
}

TWinControl::TCreateParams TWinControl::CreateParams() const {
  TCreateParams params;
  params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (FVisible ? WS_VISIBLE : 0);
  if (FParent != nullptr) {
    params.Style |= WS_CHILD;
    // The parent's window must exist by now, which is why CreateHandle makes its own window before
    // it goes through the children.
    params.Parent = FParent->Handle();
  }
  params.X = FLeft;
  params.Y = FTop;
  params.Width = FWidth;
  params.Height = FHeight;
  return params;
}

void TWinControl::CreatedHandle() {}

void TWinControl::CreateHandle() {
  const TCreateParams params = CreateParams();
  if (!params.SystemClass) {
    RegisterWindowClass(params.ClassName, params.ClassStyle, WindowProc);
  }
  // For a class of ours, WM_NCCREATE attaches this object and takes
  // ownership of the handle; a system class's window is attached here.
  HWND window = ::CreateWindowExW(params.ExStyle, params.ClassName, FCaption.c_str(), params.Style,
                                  params.X, params.Y, params.Width, params.Height, params.Parent,
                                  nullptr, ::GetModuleHandleW(nullptr), this);
  if (window != nullptr && params.SystemClass) {
    FHandle.reset(window);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The object is attached before the procedure is swapped, so the first message through
    // WindowProc already finds it. The old procedure is kept for DefaultHandler, and a non-null
    // FSystemProc also tells HandleMessage to leave painting to the system's control.
    FSystemProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc)));
  }
  // FHandle serves both routes: WM_NCCREATE filled it for our own classes, the branch above for
  // system ones. It is empty if creation failed.
  if (!FHandle) {
    throw EFormsError("Error creating window");
  }
  CreatedHandle();
  for (TWinControl* control : FControls) {
    control->CreateHandle();
  }
  AlignControls();
  for (TTimer* timer : FTimers) {
    timer->UpdateTimer();
  }
}

LRESULT CALLBACK TWinControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // This is the `this` that CreateHandle passed as the last argument, already a TWinControl
    // pointer, so the cast back from void* is exact.
    auto* control =
        static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Set now, not after CreateWindowExW returns, because messages such as WM_CREATE and WM_SIZE
    // arrive during that call and their handlers use Handle().
    control->FHandle.reset(window);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
  }
  TWinControl* control = FromHandle(window);
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no object is
  // attached yet.
  if (control == nullptr) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    // This is the window's last message. The default runs while the object is still attached; then
    // the link is cut and the handle given up without a second DestroyWindow.
    const LRESULT result = control->DefaultHandler(message, wParam, lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    static_cast<void>(control->FHandle.release());  // the window is gone
    return result;
  }
  // An exception must not unwind through the system code that called this procedure, so every
  // handler's error stops here.
  try {
    return control->HandleMessage(message, wParam, lParam);
  } catch (...) {
    Application().HandleException();
    return 0;
  }
}

// In the switch, a break leads on to DefaultHandler and a return ends the message here. Mouse
// buttons are dealt with first and go on to the default too, since a system button needs them to
// track its own press.
LRESULT TWinControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const std::optional<TMouseMessage> mouse = MouseButtonMessage(message)) {
    // These macros keep the sign. With the mouse captured, a point 5 pixels left of the client
    // area is -5, where LOWORD would give 65531.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    if (mouse->Button == TMouseButton::mbLeft) {
      if (mouse->Down) {
        if (FCaptureMouse) {
          ::SetCapture(Handle());
        }
        // The second press of a double click is a press, not a new click.
        FClicked = message == WM_LBUTTONDOWN;
      } else {
        if (FCaptureMouse && ::GetCapture() == Handle()) {
          ::ReleaseCapture();
        }
        // A click is a release over the control; it comes before the release.
        const POINT at{x, y};
        RECT client;
        ::GetClientRect(Handle(), &client);
        // The flag is cleared whether or not the release is inside, so one press gives at most one
        // click. Press, release, double-click press, release therefore runs Click once.
        if (std::exchange(FClicked, false) && ::PtInRect(&client, at)) {
          Click();
        }
      }
    }
    const TMouseEvent& event = mouse->Down ? OnMouseDown : OnMouseUp;
    if (event) {
      event(mouse->Button, MouseShiftState(wParam), x, y);
    }
    return DefaultHandler(message, wParam, lParam);
  }
  switch (message) {
    // A lone Alt and F10 come as system keys; they are keys all the same.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (OnKeyDown) {
        TKey key = static_cast<TKey>(wParam);
        OnKeyDown(key, KeyboardShiftState());
        // The handler can change its key argument; setting it to 0 consumes the key, and the
        // default never sees it.
        if (key == 0) {
          return 0;
        }
      }
      break;
    case WM_MOUSEMOVE:
      if (OnMouseMove) {
        OnMouseMove(MouseShiftState(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      }
      break;
    case WM_SETCURSOR:
      // Only the client area takes the application's cursor, so the frame keeps its sizing arrows.
      // TRUE stops the default from setting another one.
      if (Application().Cursor() != crDefault && LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(Application().CursorHandle());
        return TRUE;
      }
      break;
    case WM_ERASEBKGND:
      if (FSystemProc != nullptr) {
        break;  // the system's control paints itself
      }
      EraseBackground(reinterpret_cast<HDC>(wParam));
      // Nonzero tells Windows that the background is done, so BeginPaint does not report it as
      // still to be erased.
      return 1;
    case WM_PAINT: {
      if (FSystemProc != nullptr) {
        break;
      }
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(Handle(), &paint);
      // Ends the paint however Paint leaves, so a failed paint is not repeated.
      struct TEndPaint {
        HWND Window;
        PAINTSTRUCT* Paint;
        ~TEndPaint() { ::EndPaint(Window, Paint); }
      } end{Handle(), &paint};
      Paint(dc);
      return 0;
    }
    case WM_SIZE:
      // Children are aligned first, so an OnResize handler sees their new bounds.
      AlignControls();
      Resize();
      break;
    case WM_COMMAND:
      // For menus and accelerators lParam is null; FromHandle then returns null and the default
      // takes the message.
      if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
        child->Notified(HIWORD(wParam));
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (TWinControl* child = FromHandle(item.hwndItem)) {
        child->DrawItem(item);
        return TRUE;
      }
      break;
    }
    case WM_DESTROY:
      // Windows kills the timers of a window it destroys; what they hold
      // beside goes with them.
      for (TTimer* timer : FTimers) {
        timer->Stop();
      }
      break;
    case WM_TIMER:
      for (TTimer* timer : FTimers) {
        if (timer->Id() == wParam) {
          timer->Timer();
          // Leaving right after the handler means the loop never goes on over a list that the
          // handler may have changed.
          return 0;
        }
      }
      break;
  }
  return DefaultHandler(message, wParam, lParam);
}

LRESULT TWinControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  if (FSystemProc != nullptr) {
    // The saved value may be a special handle rather than a plain function address, so it has to
    // be called through CallWindowProcW.
    return ::CallWindowProcW(FSystemProc, Handle(), message, wParam, lParam);
  }
  return ::DefWindowProcW(Handle(), message, wParam, lParam);
}

TWinControl* TWinControl::FromHandle(HWND window) {
  if (window == nullptr) {
    return nullptr;
  }
  // Only windows of this program's procedure carry a control.
  if (::GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(WindowProc)) {
    return nullptr;
  }
  // Null is still possible here, before the object is attached or after WM_NCDESTROY has cleared
  // the link.
  return reinterpret_cast<TWinControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TWinControl::Paint(HDC) {}

void TWinControl::DrawCaption(HDC dc, UINT format) {
  const unique_hfont font = CreateFontHandle(FFont);
  // Declared after the font, the selection ends first, so the font is out of the context when it
  // is deleted.
  const unique_selection selection = SelectInto(dc, font.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ColorToRGB(FFont.Color));
  RECT client;
  ::GetClientRect(Handle(), &client);
  ::DrawTextW(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &client,
              format | DT_NOPREFIX);
}

void TWinControl::Notified(WORD) {}

void TWinControl::DrawItem(const DRAWITEMSTRUCT&) {}

void TWinControl::SetFocus() {
  ::SetFocus(Handle());
}

void TWinControl::Click() {
  if (OnClick) {
    OnClick();
  }
}

void TWinControl::ScaleForDpi(int dpi) {
  // Each scaling starts from the design, so rounding does not build up. A length of 1 is 1 at 120
  // DPI and 2 at 144; scaled on from the 120 DPI result it would stay 1.
  if (!FDesign) {
    FDesign = TDesign{FLeft, FTop, FWidth, FHeight, FClientWidth, FClientHeight, FFont.Height};
  }
  const TDesign& design = *FDesign;
  // Unset values (the system's place, the window's own size) stay unset.
  const auto scaled = [dpi](int value, int unset) {
    // Scaling a marker would destroy its meaning: at 144 DPI, -1 would round to -2, and
    // CW_USEDEFAULT would overflow an int.
    return value == unset ? unset : ScaleToDpi(value, dpi);
  };
  FLeft = scaled(design.Left, CW_USEDEFAULT);
  FTop = scaled(design.Top, CW_USEDEFAULT);
  FWidth = ScaleToDpi(design.Width, dpi);
  FHeight = ScaleToDpi(design.Height, dpi);
  FClientWidth = scaled(design.ClientWidth, -1);
  FClientHeight = scaled(design.ClientHeight, -1);
  FFont.Height = ScaleToDpi(design.FontHeight, dpi);
  FDpi = dpi;
  for (TWinControl* control : FControls) {
    control->ScaleForDpi(dpi);
  }
  if (FHandle) {
    // A form's own frame is the caller's to place (a DPI change suggests it).
    if (FParent != nullptr) {
      ::SetWindowPos(Handle(), nullptr, FLeft, FTop, FWidth, FHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The children have been scaled and moved by now, so an override can rely on their new bounds.
    DpiChanged();
    Invalidate();
  }
}

void TWinControl::DpiChanged() {}

void TWinControl::Resize() {
  if (OnResize) {
    OnResize();
  }
}

void TWinControl::EraseBackground(HDC dc) {
  RECT client;
  ::GetClientRect(Handle(), &client);
  const unique_hbrush brush(::CreateSolidBrush(ColorToRGB(FColor)));
  ::FillRect(dc, &client, brush.get());
}

void TWinControl::AlignControls() {
  for (TWinControl* control : FControls) {
    if (control->FAlign == TAlign::alTop) {
      // The height is kept and only the width follows the parent. A child whose size changes gets
      // its own WM_SIZE and aligns its children in turn.
      control->SetBounds(0, 0, ClientWidth(), control->Height());
    }
  }
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  // Without a window the values are only stored, and CreateParams uses them when it is made.
  if (FHandle) {
    ::SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TWinControl::SetClientSize(int width, int height) {
  FClientWidth = width;
  FClientHeight = height;
  if (FHandle) {
    // The call widens this rectangle outwards from the client area. With a frame of 8 at the sides
    // and bottom and 31 on top, 400 by 300 becomes -8, -31, 408, 308, a window of 416 by 339.
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectExForDpi(&frame, ::GetWindowLongW(Handle(), GWL_STYLE), FALSE,
                               ::GetWindowLongW(Handle(), GWL_EXSTYLE), FDpi);
    ::SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

int TWinControl::Width() const {
  if (!FHandle) {
    return FWidth;
  }
  RECT rect;
  ::GetWindowRect(Handle(), &rect);
  return rect.right - rect.left;
}
int TWinControl::Height() const {
  if (!FHandle) {
    return FHeight;
  }
  RECT rect;
  ::GetWindowRect(Handle(), &rect);
  return rect.bottom - rect.top;
}
int TWinControl::ClientWidth() const {
  // Zeroed because the call fails without a window; the width is then 0. A client area starts at
  // 0, so its right edge is its width.
  RECT client{};
  ::GetClientRect(Handle(), &client);
  return client.right;
}
int TWinControl::ClientHeight() const {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  return client.bottom;
}

void TWinControl::SetVisible(bool visible) {
  FVisible = visible;
  if (FHandle) {
    ::ShowWindow(Handle(), visible ? SW_SHOW : SW_HIDE);
  }
}

void TWinControl::SetColor(TColor color) {
  FColor = color;
  Invalidate();
}

void TWinControl::SetCaption(std::wstring caption) {
  FCaption = std::move(caption);
  if (FHandle) {
    ::SetWindowTextW(Handle(), FCaption.c_str());
    // The caption may be drawn inside the client area, which a change of window text alone need
    // not repaint.
    Invalidate();
  }
}

void TWinControl::SetFont(const TFont& font) {
  // From now on a font set on the parent passes this control by, and its children with it.
  FParentFont = false;
  InheritFont(font);
}

void TWinControl::InheritFont(const TFont& font) {
  FFont = font;
  for (TWinControl* control : FControls) {
    if (control->FParentFont) {
      control->InheritFont(font);
    }
  }
  Invalidate();
}

void TWinControl::SetFontColor(TColor color) {
  // Only this control changes colour. It still follows its parent's font, so a font inherited
  // later brings its own colour.
  FFont.Color = color;
  Invalidate();
}

void TWinControl::Invalidate() {
  // The check matters: given a null window, InvalidateRect repaints every window on the screen.
  if (FHandle) {
    ::InvalidateRect(Handle(), nullptr, TRUE);
  }
}

}  // namespace forms
