#pragma once

#include <optional>

#include "forms/bitbtn.h"
#include "forms/form.h"
#include "forms/label.h"
#include "forms/radiogroup.h"
#include "settings/settings_store.h"

namespace settings {

// The settings dialog: Bits or Integers, stored on OK; a link line to the
// maker's home page above.
class TSettingsForm final : public forms::TForm {
 public:
  TSettingsForm();

  forms::TLabel Label7{*this};
  forms::TRadioGroup RadioGroup1{*this};
  forms::TBitBtn BitBtn1{*this};
  forms::TBitBtn BitBtn2{*this};

  void FormCreate();
  void BitBtn1Click();
  void BitBtn2Click();
  void Label7Click();
  void Label7MouseDown(forms::TMouseButton Button, forms::TShiftState Shift, int X, int Y);
  void Label7MouseUp(forms::TMouseButton Button, forms::TShiftState Shift, int X, int Y);

 private:
  // Opened at creation and kept for the life of the program.
  std::optional<TSettingsStore> SettingsIni;
};

}  // namespace settings
