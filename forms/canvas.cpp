/*
 * Draws filled rectangles and single characters on a window through a device context that the
 * first draw obtains and later draws reuse. Colour changes reach an existing context at once. A
 * changed font waits until Handle, which both draw methods call first, applies it.
 */
#include "forms/canvas.h"

#include "forms/errors.h"

namespace forms {

TCanvas::~TCanvas() = default;

HDC TCanvas::Handle() {
  if (!FDC.get()) {
    HDC dc = ::GetDC(FWindow);
    if (dc == nullptr) {
      throw EFormsError("Error creating window device context");
    }
    FDC = unique_window_dc(FWindow, dc);
    // Text is drawn on an opaque background of the brush colour.
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, ColorToRGB(FBrushColor));
    ::SetTextColor(dc, ColorToRGB(FFont.Color));
    FFontChanged = true;
  }
  if (FFontChanged) {
    ApplyFont();
  }
  return FDC.get();
}

void TCanvas::ApplyFont() {
  FFontChanged = false;
  unique_hfont font = CreateFontHandle(FFont);
  if (!font) {
    return;  // the context keeps the font it had
  }
  // The old font must leave the context before its handle is replaced below. Ending the old
  // selection after the new one is made would put the earlier font back over it.
  FFontSelection.reset();
  FFontSelection = SelectInto(FDC.get(), font.get());
  FFontHandle = std::move(font);
}

void TCanvas::SetFont(const TFont& font) {
  FFont = font;
  FFontChanged = true;
  if (FDC.get()) {
    ::SetTextColor(FDC.get(), ColorToRGB(FFont.Color));
  }
}

void TCanvas::SetBrushColor(TColor color) {
  if (color == FBrushColor) {
    return;
  }
  FBrushColor = color;
  // FillRect makes the new brush when it next needs one, so several colour changes between fills
  // cost one brush.
  FBrush.reset();
  if (FDC.get()) {
    ::SetBkColor(FDC.get(), ColorToRGB(color));
  }
}

void TCanvas::SetFontHeight(std::int32_t height) {
  if (height != FFont.Height) {
    FFont.Height = height;
    FFontChanged = true;
  }
}

void TCanvas::SetFontColor(TColor color) {
  if (color == FFont.Color) {
    return;
  }
  FFont.Color = color;
  if (FDC.get()) {
    ::SetTextColor(FDC.get(), ColorToRGB(color));
  }
}

void TCanvas::FillRect(const rain::TRect& rect) {
  HDC dc = Handle();
  if (!FBrush) {
    FBrush.reset(::CreateSolidBrush(ColorToRGB(FBrushColor)));
  }
  const RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ::FillRect(dc, &area, FBrush.get());
}

void TCanvas::TextOut(std::int32_t x, std::int32_t y, char glyph) {
  HDC dc = Handle();
  // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes U+00E9, not a
  // sign-extended 0xFFE9.
  const wchar_t text = static_cast<unsigned char>(glyph);
  ::ExtTextOutW(dc, x, y, FTextFlags, nullptr, &text, 1, nullptr);
}

}  // namespace forms
