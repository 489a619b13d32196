/*
 * Gives a time only when every output is waiting: the latest of their starts and the resume, plus
 * the limit, so starts at 100 ms and 300 ms give 800 ms.
 */
#include "saver/frame_wait.h"

#include <algorithm>

namespace saver {

std::optional<TClock::time_point> NothingShownFrom(
    const std::vector<std::optional<TClock::time_point>>& waiting, TClock::time_point resumed) {
  if (waiting.empty()) {
    return std::nullopt;
  }
  TClock::time_point latest = resumed;
  for (const auto& since : waiting) {
    if (!since) {
      return std::nullopt;
    }
    latest = std::max(latest, *since);
  }
  return latest + FrameWaitLimit;
}

}  // namespace saver
