/*
 * Draws a push button with a picture beside its caption, on top of the system's BUTTON class.
 * CreateParams asks for owner drawing, DrawItem paints the whole face from the item state, and
 * Notified turns the system's click code into Click. The form holds the default and cancel
 * buttons; ShowsAsDefault combines that with the keyboard focus, so a focus change has to repaint
 * more than the button concerned.
 */
#include "forms/bitbtn.h"

#include <uxtheme.h>
#include <vssym32.h>

#include "forms/dialog_rules.h"
#include "forms/form.h"

namespace forms {

namespace {

using unique_hdc = unique_handle<HDC, ::DeleteDC>;
using unique_htheme = unique_handle<HTHEME, ::CloseThemeData>;

// The bitmap holds both pictures side by side, at equal widths.
constexpr int GlyphCount = 2;  // normal, disabled
// Between the picture and the caption.
constexpr int GlyphSpacing = 4;

}  // namespace

TBitBtn::TBitBtn(TForm& form) : TWinControl(&form), FForm(form) {}

void TBitBtn::SetDefault(bool isDefault) {
  // The form has a single default button, so a later call with true replaces the earlier one.
  FForm.FDefaultButton = isDefault ? this : nullptr;
}

void TBitBtn::SetCancel(bool isCancel) {
  FForm.FCancelButton = isCancel ? this : nullptr;
}

void TBitBtn::SetGlyph(const wchar_t* resourceName) {
  // Sizes of 0 without LR_DEFAULTSIZE keep the bitmap's own size. If loading fails, FGlyph is
  // empty and DrawItem paints the caption alone.
  FGlyph.reset(static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), resourceName,
                                                 IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

TWinControl::TCreateParams TBitBtn::CreateParams() const {
  TCreateParams params = TWinControl::CreateParams();
  params.ClassName = L"BUTTON";
  params.SystemClass = true;
  // A group of its own: the arrow keys never carry the focus from a radio
  // group onto a button.
  params.Style |= WS_TABSTOP | WS_GROUP | BS_OWNERDRAW;
  return params;
}

LRESULT TBitBtn::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  // This only invalidates; painting follows with a later WM_PAINT, when GetFocus already reports
  // the new focus.
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    // The buttons' frames show where Enter goes: redraw them all.
    ::RedrawWindow(FForm.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  return TWinControl::DefaultHandler(message, wParam, lParam);
}

void TBitBtn::Notified(WORD code) {
  if (code == BN_CLICKED) {
    Click();
  }
}

// The focused button takes the default look; the form's default button has it only while no
// TBitBtn has the focus. With OK as default, moving the focus to Cancel marks Cancel alone, and
// moving it on to an edit field marks OK again.
bool TBitBtn::ShowsAsDefault(const DRAWITEMSTRUCT& item) const {
  if ((item.itemState & ODS_FOCUS) != 0) {
    return true;
  }
  const HWND focus = ::GetFocus();
  const TWinControl* focused = FromHandle(focus);
  // A null pointer casts to null, so a focus without a control counts as no button.
  const bool buttonFocused = dynamic_cast<const TBitBtn*>(focused) != nullptr;
  return FForm.FDefaultButton == this && !buttonFocused;
}

void TBitBtn::DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT face = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  const bool asDefault = ShowsAsDefault(item);

  const unique_htheme theme(::OpenThemeData(Handle(), L"BUTTON"));
  if (theme) {
    // The first match wins: disabled hides pressed, and pressed hides the default look.
    const int state = disabled    ? PBS_DISABLED
                      : pressed   ? PBS_PRESSED
                      : asDefault ? PBS_DEFAULTED
                                  : PBS_NORMAL;
    ::DrawThemeParentBackground(Handle(), dc, &face);
    ::DrawThemeBackground(theme.get(), dc, BP_PUSHBUTTON, state, &face, nullptr);
  } else {
    // The black frame takes the outer pixel on each side, so a 75 x 25 button leaves 73 x 23 for
    // the face.
    if (asDefault) {
      ::FrameRect(dc, &face, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
      ::InflateRect(&face, -1, -1);
    }
    ::DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  }

  // Picture and caption, centred as a pair; pressed, they sink a pixel.
  const unique_hfont font = CreateFontHandle(FFont);
  const unique_selection fontSelection = SelectInto(dc, font.get());
  RECT textSize{0, 0, 0, 0};
  ::DrawTextW(dc, FCaption.c_str(), -1, &textSize, DT_CALCRECT | DT_SINGLELINE);
  // Stays zeroed without a picture, so the picture's size and the spacing passed below all come to
  // 0.
  BITMAP glyphInfo{};
  if (FGlyph) {
    ::GetObjectW(FGlyph.get(), sizeof glyphInfo, &glyphInfo);
  }
  // A bitmap 36 pixels wide gives two pictures of 18; the disabled one is then copied from x = 18.
  const int glyphWidth = glyphInfo.bmWidth / GlyphCount;
  const int glyphHeight = glyphInfo.bmHeight;
  const int width = item.rcItem.right - item.rcItem.left;
  const int height = item.rcItem.bottom - item.rcItem.top;
  const TGlyphLayout layout =
      LayOutGlyphAndCaption(width, height, glyphWidth, glyphHeight, textSize.right, textSize.bottom,
                            FGlyph ? GlyphSpacing : -glyphWidth);
  // Only the classic look shifts them; on a themed button they stay in place.
  const int sink = pressed && !theme ? 1 : 0;

  if (FGlyph) {
    const unique_hdc memory(::CreateCompatibleDC(dc));
    const unique_selection glyphSelection = SelectInto(memory.get(), FGlyph.get());
    // The bottom left pixel of the normal picture sets the see-through colour for both pictures.
    // It can be read only once the bitmap is selected into the memory context.
    const COLORREF transparent = ::GetPixel(memory.get(), 0, glyphHeight - 1);
    ::TransparentBlt(dc, item.rcItem.left + layout.GlyphX + sink,
                     item.rcItem.top + layout.GlyphY + sink, glyphWidth, glyphHeight, memory.get(),
                     disabled ? glyphWidth : 0, 0, glyphWidth, glyphHeight, transparent);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  // Layout positions are relative to the button, so the item's origin is added.
  RECT text{item.rcItem.left + layout.TextX + sink, item.rcItem.top + layout.TextY + sink, 0, 0};
  text.right = text.left + textSize.right;
  text.bottom = text.top + textSize.bottom;
  ::DrawTextW(dc, FCaption.c_str(), -1, &text, DT_SINGLELINE | DT_NOCLIP);

  // Windows sets ODS_NOFOCUSRECT while keyboard cues are hidden.
  if (focused && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    RECT focusRect = item.rcItem;
    ::InflateRect(&focusRect, -4, -4);
    ::DrawFocusRect(dc, &focusRect);
  }
}

}  // namespace forms
