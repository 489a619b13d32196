#pragma once

#include <string>
#include <string_view>

namespace forms {

// UTF-8 to UTF-16 for the wide Windows calls.
std::wstring Widen(std::string_view text);
// UTF-16 back to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);

}  // namespace forms
