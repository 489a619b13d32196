#pragma once

#include <string_view>

namespace idle {

// One line on stderr (the journal, under systemd), with the time on
// CLOCK_MONOTONIC in seconds: "vimb: [  123.456] the session is idle".
void Log(std::string_view line);

}  // namespace idle
