/*
 * Turns the text of a window id into a number in three steps: pick the base, check each character,
 * convert.
 */
#include "saver/window_id.h"

#include <charconv>

namespace saver {

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  // A bare "0x" is too short for this branch; it stays decimal and fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // from_chars alone would take a sign or stop early at a stray character.
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(base == 16 && hex)) {
      return std::nullopt;
    }
  }
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, base);
  // Blank text passes the loop above, so it is caught here, as is overflow: 4294967296 does not
  // fit 32 bits.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || id == 0) {
    return std::nullopt;
  }
  return id;
}

}  // namespace saver
