/*
 * Widens a rectangle that starts as the bare origin, so with no monitors it stays empty and a lone
 * monitor at Left 1920 still gives Left 0.
 */
#include "saver/covering_rect.h"

namespace saver {

rain::TRect CoveringRect(std::span<const rain::TRect> monitors) {
  rain::TRect r{0, 0, 0, 0};
  for (const rain::TRect& m : monitors) {
    if (m.Left < r.Left)
      r.Left = m.Left;
    if (m.Top < r.Top)
      r.Top = m.Top;
    if (m.Right > r.Right)
      r.Right = m.Right;
    if (m.Bottom > r.Bottom)
      r.Bottom = m.Bottom;
  }
  return r;
}

}  // namespace saver
