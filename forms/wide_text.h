#pragma once

#include <string>
#include <string_view>

namespace forms {

// UTF-8 to UTF-16 for the wide Windows calls.
std::wstring Widen(std::string_view text);

}  // namespace forms
