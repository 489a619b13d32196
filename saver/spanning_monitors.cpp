/*
 * One pass finds, for each side of the area the monitors cover, the index of the monitor reaching
 * furthest that way.
 */
#include "saver/spanning_monitors.h"

namespace saver {

TSpanningMonitors SpanningMonitors(std::span<const rain::TRect> monitors) {
  TSpanningMonitors span;
  // Monitor 0 is the starting answer, so an empty list is never indexed. Monitors spanning 0 to
  // 1920 and 1920 to 3840 give Left 0 and Right 1.
  for (std::size_t i = 1; i < monitors.size(); ++i) {
    const rain::TRect& m = monitors[i];
    if (m.Top < monitors[span.Top].Top)
      span.Top = i;
    if (m.Bottom > monitors[span.Bottom].Bottom)
      span.Bottom = i;
    if (m.Left < monitors[span.Left].Left)
      span.Left = i;
    if (m.Right > monitors[span.Right].Right)
      span.Right = i;
  }
  return span;
}

}  // namespace saver
