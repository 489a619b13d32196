/*
 * Names the panel's window class and draws its caption.
 */
#include "forms/panel.h"

namespace forms {

TWinControl::TCreateParams TPanel::CreateParams() const {
  TCreateParams params = TWinControl::CreateParams();
  params.ClassName = L"TPanel";
  return params;
}

void TPanel::Paint(HDC dc) {
  // DT_VCENTER takes effect only together with DT_SINGLELINE.
  DrawCaption(dc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace forms
