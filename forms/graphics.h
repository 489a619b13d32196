#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "forms/handles.h"
#include "rain/draw_surface.h"

namespace forms {

using rain::clBlack;
using rain::clLime;
using rain::clYellow;
using rain::TColor;

// System colours are kept by index (high bit set) and looked up when used, so
// they follow the user's colour scheme.
inline constexpr TColor SystemColorFlag = 0x80000000;
inline constexpr TColor clBtnFace = SystemColorFlag | COLOR_BTNFACE;
inline constexpr TColor clWindowText = SystemColorFlag | COLOR_WINDOWTEXT;

// The 0x00BBGGRR value a colour stands for now.
COLORREF ColorToRGB(TColor color);

// Fonts of the user's character set.
inline constexpr std::uint8_t DefaultCharSet = DEFAULT_CHARSET;

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

// A font as a form or control describes it. Height in pixels: negative for
// the character height, positive for the full cell height.
struct TFont {
  std::wstring Name = L"Tahoma";
  std::uint8_t CharSet = DefaultCharSet;
  std::int32_t Height = -11;
  TColor Color = clWindowText;
  TFontStyles Style = 0;
};

// A GDI font with the face, character set, height and style of `font`.
unique_hfont CreateFontHandle(const TFont& font);

}  // namespace forms
