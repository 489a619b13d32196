/*
 * Turns the raw command line into arguments, and the first argument after the program name into
 * the run's mode. SplitCommandLine walks the text once with a single index; ChooseMode looks only
 * at the resulting list.
 */
#include "app/command_line.h"

namespace app {

namespace {

bool IsSeparator(wchar_t c) {
  return c >= 1 && c <= 32;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view raw) {
  if (const auto nul = raw.find(L'\0'); nul != std::wstring_view::npos) {
    raw = raw.substr(0, nul);
  }
  std::vector<std::wstring> arguments;
  std::size_t i = 0;
  for (;;) {
    // Separators and empty quote pairs before an argument belong to no argument.
    for (;;) {
      while (i < raw.size() && IsSeparator(raw[i])) {
        ++i;
      }
      // At the end of the text substr(i, 2) is empty rather than an error, so the loop stops there
      // too.
      if (raw.substr(i, 2) != L"\"\"") {
        break;
      }
      i += 2;
    }
    if (i == raw.size()) {
      return arguments;
    }
    std::wstring argument;
    while (i < raw.size() && !IsSeparator(raw[i])) {
      if (raw[i] == L'"') {
        const std::size_t close = raw.find(L'"', i + 1);
        // An unclosed quote runs to the end of the line. Quotes may also open inside an argument:
        // a"b c"d gives ab cd.
        const std::size_t end = close == std::wstring_view::npos ? raw.size() : close;
        argument.append(raw.substr(i + 1, end - i - 1));
        i = close == std::wstring_view::npos ? raw.size() : close + 1;
      } else {
        argument += raw[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
}

TMode ChooseMode(const std::vector<std::wstring>& arguments) {
  if (arguments.size() < 2) {
    return TMode::None;
  }
  const std::wstring& first = arguments[1];
  if (first == L"/s") {
    return TMode::Saver;
  }
  // A prefix test, so /c:1234 matches too; case counts, so /C gives None.
  if (first.starts_with(L"/c")) {
    return TMode::Settings;
  }
  return TMode::None;
}

}  // namespace app
