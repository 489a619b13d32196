#pragma once

#include "forms/control.h"
#include "forms/handles.h"

namespace forms {

class TForm;

using unique_hbitmap = unique_handle<HBITMAP, ::DeleteObject>;

// A push button with a picture left of its caption. The picture is a bitmap
// resource holding two images side by side, normal and disabled; its
// bottom-left pixel's colour is drawn transparent. Drawn as the system draws
// push buttons: pressed, focused and default states included.
class TBitBtn final : public TWinControl {
 public:
  explicit TBitBtn(TForm& form);

  // The button Enter presses / the one Esc presses.
  void SetDefault(bool isDefault);
  void SetCancel(bool isCancel);
  void SetGlyph(const wchar_t* resourceName);

 protected:
  TCreateParams CreateParams() const override;
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Notified(WORD code) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  // The default look moves to whichever button has the focus.
  bool ShowsAsDefault(const DRAWITEMSTRUCT& item) const;

  TForm& FForm;
  unique_hbitmap FGlyph;
};

}  // namespace forms
