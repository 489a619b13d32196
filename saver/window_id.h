#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace saver {

// A window id as XScreenSaver and its programs write one: decimal digits, or
// "0x" (or "0X") and hexadecimal digits. Nothing else, no sign and no blanks;
// 0 names no window, and an id has at most 32 bits.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

}  // namespace saver
