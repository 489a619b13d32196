#pragma once

#include "forms/control.h"

namespace forms {

// A line of text, centred at the top of its band, on the label's colour.
// It takes the mouse while the left button is down, so a press that is
// released elsewhere still reaches it (and clicks nothing).
class TLabel final : public TWinControl {
 public:
  explicit TLabel(TWinControl& parent) : TWinControl(&parent) { FCaptureMouse = true; }

 protected:
  TCreateParams CreateParams() const override;
  void Paint(HDC dc) override;
};

}  // namespace forms
