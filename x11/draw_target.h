#pragma once

#include "x11/xlib.h"

namespace x11 {

// The window the rain draws into, and what drawing there needs.
struct TDrawTarget {
  Window Id = 0;
  Visual* WindowVisual = nullptr;
  int Depth = 0;
  Colormap Colors = 0;
  int Screen = 0;
  int Width = 0;
  int Height = 0;
};

}  // namespace x11
