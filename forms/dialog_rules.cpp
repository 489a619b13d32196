/*
 * Holds the arithmetic and key decisions of dialogs as plain functions of their arguments, without
 * calling a window.
 */
#include "forms/dialog_rules.h"

namespace forms {

TDialogKeyAction DialogKeyAction(TKey key, TShiftState shift, bool cancelHasFocus) {
  if ((shift & (ssShift | ssCtrl | ssAlt)) != 0) {
    return TDialogKeyAction::None;
  }
  if (key == KeyEnter) {
    return cancelHasFocus ? TDialogKeyAction::PressCancel : TDialogKeyAction::PressDefault;
  }
  if (key == KeyEscape) {
    return TDialogKeyAction::PressCancel;
  }
  return TDialogKeyAction::None;
}

int ScaleToDpi(int value, int dpi) {
  const long long product = static_cast<long long>(value) * dpi;
  // Division cuts towards zero, so the half takes the product's sign: at 144 DPI, 5 gives 768 / 96
  // = 8 and -5 gives -8.
  const long long half = product < 0 ? -48 : 48;
  return static_cast<int>((product + half) / 96);
}

TGlyphLayout LayOutGlyphAndCaption(int buttonWidth, int buttonHeight, int glyphWidth,
                                   int glyphHeight, int textWidth, int textHeight, int spacing) {
  const int pairWidth = glyphWidth + spacing + textWidth;
  TGlyphLayout layout;
  // The added 1 puts an odd spare pixel on the left: 75 wide with a pair of 60 starts at 8.
  layout.GlyphX = (buttonWidth - pairWidth + 1) / 2;
  layout.GlyphY = (buttonHeight - glyphHeight + 1) / 2;
  layout.TextX = layout.GlyphX + glyphWidth + spacing;
  layout.TextY = (buttonHeight - textHeight + 1) / 2;
  return layout;
}

}  // namespace forms
