#pragma once

#include <string>

namespace forms {

// Asks the system shell to open `target` (a web address, say) with its
// "open" verb, the desktop as parent window, nothing shown of the request.
// The outcome is not reported.
void ShellOpen(const std::string& target);

}  // namespace forms
