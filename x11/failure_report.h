#pragma once

#include <string_view>

namespace x11 {

// The one way a failure reaches the user: a line on stderr starting "vimb:".
void ReportFailure(std::string_view message);

}  // namespace x11
