/*
 * Both parsers share one digit reader and differ only in the least value they take: 0 is a lock
 * delay but no timeout.
 */
#include "saver/idle_timeout.h"

namespace saver {

namespace {

std::optional<unsigned> ParseSeconds(std::string_view text, unsigned least) {
  // Six digits make 999999 at most, so the sum below cannot overflow.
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
  if (seconds < least || seconds > MaxIdleTimeout) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace

std::optional<unsigned> ParseIdleTimeout(std::string_view text) {
  return ParseSeconds(text, 1);
}

std::optional<unsigned> ParseLockDelay(std::string_view text) {
  return ParseSeconds(text, 0);
}

}  // namespace saver
