/*
 * Reads a decimal timeout digit by digit, refusing signs, spaces and values out of range.
 */
#include "saver/idle_timeout.h"

namespace saver {

std::optional<unsigned> ParseIdleTimeout(std::string_view text) {
  // Six digits stay below 1000000, so the sum cannot overflow; leading zeros count towards the
  // length.
  if (text.empty() || text.size() > 6) {
    return std::nullopt;
  }
  unsigned seconds = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    seconds = seconds * 10 + static_cast<unsigned>(c - '0');
  }
  if (seconds < 1 || seconds > MaxIdleTimeout) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace saver
