/*
 * Builds the settings dialog in code and carries one choice between its radio group and the
 * settings store. The constructor lays out the controls and hooks their events to the methods
 * below; the creation event then opens the store and checks the stored item. OK writes the checked
 * item and closes, while Cancel closes without writing. The OK handler dereferences the store, so
 * creation must have run first.
 */
#include "settings/settings_form.h"

#include <string>

#include "app/build_config.h"
#include "forms/registry_key.h"
#include "forms/shell.h"
#include "forms/wide_text.h"
#include "settings/vimb_settings.h"

namespace settings {

TSettingsForm::TSettingsForm() : TForm(L"TSettingsForm") {
  SetCaption(L"Screensaver Settings");
  SetBorderStyle(forms::TBorderStyle::bsSizeable);
  SetPosition(forms::TPosition::poScreenCenter);
  SetColor(forms::clBtnFace);
  SetFont({L"Tahoma", forms::DefaultCharSet, -11, forms::clWindowText, 0});
  SetClientSize(201, 140);
  SetScaled(true);
  OnCreate = [this] { FormCreate(); };

  Label7.SetAlign(forms::TAlign::alTop);
  Label7.SetBounds(0, 0, 201, 13);
  Label7.SetCaption(forms::Widen(app::MakerHost));
  Label7.SetColor(forms::clBlack);
  Label7.SetFont({L"Verdana", forms::DefaultCharSet, -11, forms::clLime, 0});
  Label7.OnClick = [this] { Label7Click(); };
  Label7.OnMouseDown = [this](forms::TMouseButton button, forms::TShiftState shift, int x, int y) {
    Label7MouseDown(button, shift, x, y);
  };
  Label7.OnMouseUp = [this](forms::TMouseButton button, forms::TShiftState shift, int x, int y) {
    Label7MouseUp(button, shift, x, y);
  };

  RadioGroup1.SetBounds(8, 19, 185, 81);
  RadioGroup1.SetItems({L"Bits", L"Integers"});
  // A starting state; FormCreate replaces it with the stored choice.
  RadioGroup1.SetItemIndex(0);
  // First in tab order: the dialog opens with the focus on the checked item.
  SetActiveControl(&RadioGroup1);

  BitBtn1.SetBounds(8, 106, 90, 25);
  BitBtn1.SetCaption(L"OK");
  BitBtn1.SetDefault(true);
  BitBtn1.SetGlyph(L"OKGLYPH");
  BitBtn1.OnClick = [this] { BitBtn1Click(); };

  BitBtn2.SetBounds(103, 106, 90, 25);
  BitBtn2.SetCaption(L"Cancel");
  BitBtn2.SetCancel(true);
  BitBtn2.SetGlyph(L"CANCELGLYPH");
  BitBtn2.OnClick = [this] { BitBtn2Click(); };
}

void TSettingsForm::FormCreate() {
  SettingsIni.emplace(OpenSettingsStore(forms::TRegistryKey::CurrentUser()));
  const TGlyphChoice choice = ChoiceForType(ReadType(*SettingsIni));
  // Positions follow the order given to SetItems: 0 is Bits, 1 is Integers. BitBtn1Click maps them
  // back, so the three places must change together.
  RadioGroup1.SetItemIndex(choice == TGlyphChoice::Integers ? 1 : 0);
}

void TSettingsForm::BitBtn1Click() {
  switch (RadioGroup1.ItemIndex()) {
    case 0:
      WriteType(*SettingsIni, TGlyphChoice::Bits);
      break;
    case 1:
      WriteType(*SettingsIni, TGlyphChoice::Integers);
      break;
    default:
      break;  // no item chosen: nothing to store
  }
  // A write that throws leaves the method before this line, so the dialog is not closed as if the
  // choice had been stored.
  Close();
}

void TSettingsForm::BitBtn2Click() {
  Close();
}

void TSettingsForm::Label7Click() {
  // Opening the home page never reports anything.
  try {
    forms::ShellOpen("http://" + std::string(app::MakerHost) + "/");
  } catch (...) {
  }
}

void TSettingsForm::Label7MouseDown(forms::TMouseButton, forms::TShiftState, int, int) {
  // Yellow lasts while the button is down; Label7MouseUp puts back the lime set in the
  // constructor.
  Label7.SetFontColor(forms::clYellow);
}

void TSettingsForm::Label7MouseUp(forms::TMouseButton, forms::TShiftState, int, int) {
  Label7.SetFontColor(forms::clLime);
}

}  // namespace settings
