#pragma once

#include <string>
#include <string_view>

namespace forms {

// The text of the application's error box: the message, with a full stop
// added when its last character sorts after "." (so not after a quote mark,
// a closing parenthesis or another full stop).
std::string ErrorBoxText(std::string_view message);

}  // namespace forms
