#pragma once

#include "forms/control.h"

namespace forms {

// A plain panel without bevel: its colour, and its caption centred on one
// line in its own font. It takes the mouse over its area and keeps it while
// the left button is down.
class TPanel final : public TWinControl {
 public:
  explicit TPanel(TWinControl& parent) : TWinControl(&parent) { FCaptureMouse = true; }

 protected:
  TCreateParams CreateParams() const override;
  void Paint(HDC dc) override;
};

}  // namespace forms
