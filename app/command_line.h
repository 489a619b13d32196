#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// Splits a raw command line (program name first) the way the program's
// platform does: blanks and control characters 1 to 32 separate arguments; a
// double quote opens a stretch, ending at the next double quote, in which
// blanks belong to the argument, and the quotes are dropped; an empty pair of
// quotes at the start of an argument is skipped; there is no escape
// character. The line ends at its end or at a NUL.
std::vector<std::wstring> SplitCommandLine(std::wstring_view raw);

// What a run does, decided by the first argument.
enum class TMode { None, Saver, Settings };

// "/s" exactly runs the saver; then a first argument beginning with "/c" opens
// the settings dialog; anything else, or no argument, shows nothing.
TMode ChooseMode(const std::vector<std::wstring>& arguments);

}  // namespace app
