/*
 * Turns the colours and fonts that controls describe into what GDI takes, worked out anew on each
 * call.
 */
#include "forms/graphics.h"

#include <cwchar>

namespace forms {

COLORREF ColorToRGB(TColor color) {
  if ((color & SystemColorFlag) != 0) {
    // The low byte is the system index: clBtnFace, 0x8000000F, asks for colour 15.
    return ::GetSysColor(static_cast<int>(color & 0xFF));
  }
  return color;
}

unique_hfont CreateFontHandle(const TFont& font) {
  LOGFONTW description{};
  description.lfHeight = font.Height;
  description.lfWeight = (font.Style & fsBold) != 0 ? FW_BOLD : FW_NORMAL;
  description.lfItalic = (font.Style & fsItalic) != 0;
  description.lfUnderline = (font.Style & fsUnderline) != 0;
  description.lfStrikeOut = (font.Style & fsStrikeOut) != 0;
  description.lfCharSet = font.CharSet;
  description.lfOutPrecision = OUT_DEFAULT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = DEFAULT_QUALITY;
  description.lfPitchAndFamily = DEFAULT_PITCH;
  // Copies at most 31 characters; the zeroed description supplies the closing NUL.
  std::wcsncpy(description.lfFaceName, font.Name.c_str(), LF_FACESIZE - 1);
  return unique_hfont(::CreateFontIndirectW(&description));
}

}  // namespace forms
