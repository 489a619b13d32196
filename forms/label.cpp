/*
 * Sets up the label's window class and draws its caption, with tabs expanded.
 */
#include "forms/label.h"

namespace forms {

TWinControl::TCreateParams TLabel::CreateParams() const {
  TCreateParams params = TWinControl::CreateParams();
  params.ClassName = L"TLabel";
  // Without this style a quick second press arrives as another plain button-down.
  params.ClassStyle = CS_DBLCLKS;
  return params;
}

void TLabel::Paint(HDC dc) {
  DrawCaption(dc, DT_CENTER | DT_EXPANDTABS);
}

}  // namespace forms
