#pragma once

#include <optional>
#include <string_view>

namespace saver {

// The idle time before vimb --idle shows the saver, in whole seconds, as the
// command line and the configuration file give it. At most a day: the
// compositors take it in milliseconds as a 32-bit number.
inline constexpr unsigned MaxIdleTimeout = 86400;
inline constexpr std::string_view IdleTimeoutRule = "takes whole seconds from 1 to 86400 (a day)";

// The seconds in `text` (decimal digits only), or nothing when they are not
// a timeout.
std::optional<unsigned> ParseIdleTimeout(std::string_view text);

// How long the saver shows before vimb --idle locks the session, in whole
// seconds; 0 never locks.
inline constexpr std::string_view LockDelayRule =
    "takes whole seconds from 0 (never) to 86400 (a day)";

// The seconds in `text` (decimal digits only), or nothing when they are not
// a lock delay.
std::optional<unsigned> ParseLockDelay(std::string_view text);

}  // namespace saver
