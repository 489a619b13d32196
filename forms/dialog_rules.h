#pragma once

#include <cstdint>

#include "forms/events.h"

namespace forms {

inline constexpr TKey KeyEnter = 0x0D;   // VK_RETURN
inline constexpr TKey KeyEscape = 0x1B;  // VK_ESCAPE

// What Enter and Esc do in a dialog: Enter presses the default button,
// unless the Cancel button has the focus, which Enter then presses; Esc
// presses the Cancel button wherever the focus is. With Shift, Ctrl or Alt
// held neither does anything.
enum class TDialogKeyAction { None, PressDefault, PressCancel };
TDialogKeyAction DialogKeyAction(TKey key, TShiftState shift, bool cancelHasFocus);

// The first position of a window centred on a screen along one axis (may be
// negative when the window is the larger).
constexpr int CentredOrigin(int screenExtent, int windowExtent) {
  return (screenExtent - windowExtent) / 2;
}

// A length laid out at 96 dots per inch, at `dpi`: in proportion, rounded
// half away from zero (as MulDiv rounds).
int ScaleToDpi(int value, int dpi);

// Where a picture button puts its picture and caption: side by side, the
// picture left, `spacing` pixels apart, the pair centred in the button and
// each centred vertically.
struct TGlyphLayout {
  int GlyphX = 0;
  int GlyphY = 0;
  int TextX = 0;
  int TextY = 0;
};
TGlyphLayout LayOutGlyphAndCaption(int buttonWidth, int buttonHeight, int glyphWidth,
                                   int glyphHeight, int textWidth, int textHeight, int spacing);

}  // namespace forms
