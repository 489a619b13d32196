#include "forms/radiogroup.h"

#include <utility>

namespace forms {

TWinControl::TCreateParams TRadioGroup::CreateParams() const {
  TCreateParams params = TWinControl::CreateParams();
  params.ClassName = L"TRadioGroup";
  // The dialog keys reach into the group for its buttons.
  params.ExStyle |= WS_EX_CONTROLPARENT;
  return params;
}

int TRadioGroup::TextHeight() const {
  HDC dc = ::GetDC(Handle());
  const unique_selection selection = SelectInto(dc, FButtonFont.get());
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::ReleaseDC(Handle(), dc);
  return metrics.tmHeight;
}

void TRadioGroup::CreatedHandle() {
  FButtons.clear();
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    // The first button opens the group; the control after the group closes it.
    FButtons.emplace_back(
        ::CreateWindowExW(0, L"BUTTON", FItems[i].c_str(),
                          WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0), 0,
                          0, 0, 0, Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr));
  }
  LayOutButtons();
  UpdateButtons();
}

void TRadioGroup::DpiChanged() {
  LayOutButtons();
}

void TRadioGroup::LayOutButtons() {
  // The old font goes once no button uses it.
  const unique_hfont oldFont = std::exchange(FButtonFont, CreateFontHandle(FFont));
  // One column: the frame's inner height shared out, the spare pixel on top.
  const int count = static_cast<int>(FButtons.size());
  const int textHeight = TextHeight();
  const int inner = Height() - textHeight - 5;
  const int buttonHeight = count > 0 ? inner / count : 0;
  const int topMargin = textHeight + 1 + (count > 0 ? inner % count / 2 : 0);
  for (int i = 0; i < count; ++i) {
    HWND button = FButtons[i].get();
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FButtonFont.get()), FALSE);
    ::SetWindowPos(button, nullptr, 4, topMargin + i * buttonHeight, Width() - 10, buttonHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TRadioGroup::SetItemIndex(int index) {
  FItemIndex = index >= 0 && index < static_cast<int>(FItems.size()) ? index : -1;
  UpdateButtons();
}

void TRadioGroup::UpdateButtons() {
  for (std::size_t i = 0; i < FButtons.size(); ++i) {
    HWND button = FButtons[i].get();
    const bool checked = static_cast<int>(i) == FItemIndex;
    ::SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // Tab lands on the checked button (on the first while none is).
    const bool tabStop = checked || (FItemIndex < 0 && i == 0);
    const LONG style = ::GetWindowLongW(button, GWL_STYLE);
    ::SetWindowLongW(button, GWL_STYLE, tabStop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

void TRadioGroup::SetFocus() {
  if (FButtons.empty()) {
    TWinControl::SetFocus();
    return;
  }
  const bool none = FItemIndex < 0;
  ::SetFocus(FButtons[none ? 0 : static_cast<std::size_t>(FItemIndex)].get());
}

LRESULT TRadioGroup::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
      if (FButtons[i].get() == reinterpret_cast<HWND>(lParam)) {
        SetItemIndex(static_cast<int>(i));
        return 0;
      }
    }
  }
  return TWinControl::DefaultHandler(message, wParam, lParam);
}

void TRadioGroup::Paint(HDC dc) {
  // The etched frame, its top where a caption's middle would be.
  RECT frame;
  ::GetClientRect(Handle(), &frame);
  frame.top = TextHeight() / 2 - 1;
  ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
}

}  // namespace forms
