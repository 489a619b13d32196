#pragma once

#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/handles.h"

namespace forms {

// A group of radio buttons in one column inside an etched frame, without a
// caption. Only the checked button is a tab stop; the arrow keys move the
// choice within the group.
class TRadioGroup final : public TWinControl {
 public:
  explicit TRadioGroup(TWinControl& parent) : TWinControl(&parent) {}

  void SetItems(std::vector<std::wstring> items) { FItems = std::move(items); }
  // -1 for none.
  void SetItemIndex(int index);
  int ItemIndex() const { return FItemIndex; }
  // The focus goes to the checked button (the first while none is), as Tab
  // brings it there.
  void SetFocus() override;

 protected:
  TCreateParams CreateParams() const override;
  void CreatedHandle() override;
  void DpiChanged() override;
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

 private:
  int TextHeight() const;
  // The buttons' font, places and sizes, from the group's font and size.
  void LayOutButtons();
  void UpdateButtons();

  std::vector<std::wstring> FItems;
  int FItemIndex = -1;
  unique_hfont FButtonFont;
  std::vector<unique_hwnd> FButtons;
};

}  // namespace forms
