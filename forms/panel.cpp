#include "forms/panel.h"

namespace forms {

TWinControl::TCreateParams TPanel::CreateParams() const {
  TCreateParams params = TWinControl::CreateParams();
  params.ClassName = L"TPanel";
  return params;
}

void TPanel::Paint(HDC dc) {
  const unique_hfont font = CreateFontHandle(FFont);
  const unique_selection selection = SelectInto(dc, font.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ColorToRGB(FFont.Color));
  RECT client;
  ::GetClientRect(Handle(), &client);
  ::DrawTextW(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &client,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace forms
