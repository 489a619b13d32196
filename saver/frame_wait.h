#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "saver/saver_screen.h"

namespace saver {

// How long every output may keep its last frame without taking a new one
// before the saver takes it that nothing shows (the outputs off, a locker
// over it, the compositor stopped) and pauses the rain.
inline constexpr std::chrono::milliseconds FrameWaitLimit{500};

// When nothing shows any more, for a front end whose outputs take frames
// when they are ready: `waiting` holds, for each output, since when it has
// held a frame it has not yet taken, or nothing for one that is not waiting;
// `resumed` is when the rain last started or resumed (it gets the limit too).
// Nothing while any output takes frames, or when there is no output.
std::optional<TClock::time_point> NothingShownFrom(
    const std::vector<std::optional<TClock::time_point>>& waiting, TClock::time_point resumed);

}  // namespace saver
