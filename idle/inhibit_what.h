#pragma once

#include <string_view>

namespace idle {

// Whether a logind "what" list ("idle:sleep:shutdown", colon-separated)
// names the idle lock.
constexpr bool NamesIdle(std::string_view what) {
  while (!what.empty()) {
    const auto colon = what.find(':');
    if (what.substr(0, colon) == "idle") {
      return true;
    }
    if (colon == std::string_view::npos) {
      break;
    }
    what.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace idle
