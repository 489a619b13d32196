#pragma once

#include <string_view>

namespace idle {

// sd-bus and sd-event report failure as a negative errno: this turns one into
// an exception (std::system_error) naming what failed, and passes any other
// result through.
int CheckBus(int result, std::string_view what);

}  // namespace idle
