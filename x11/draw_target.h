#pragma once

#include "x11/xlib.h"

namespace x11 {

// A clip rectangle's extent that reaches past any window's right and bottom edges.
inline constexpr unsigned short UnboundedExtent = 0x7FFF;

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
