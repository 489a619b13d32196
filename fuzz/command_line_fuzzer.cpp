// Fuzzes the command-line splitter and the mode switch with any raw line.
//
// Input: the raw command line, one character per byte, except that a byte
// 0xFF takes the next two bytes as one UTF-16 code unit (little-endian). The
// seeds stay readable text, and every code unit a Windows command line can hold
// (NUL included) is reachable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace {

using app::TMode;

std::wstring Decode(const std::uint8_t* data, std::size_t size) {
  std::wstring raw;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0xFF) {
      raw += static_cast<wchar_t>(data[i]);
    } else if (i + 2 < size) {
      raw += static_cast<wchar_t>(data[i + 1] | data[i + 2] << 8);
      i += 2;
    }
  }
  return raw;
}

std::string Show(std::wstring_view text) {
  std::string shown;
  for (const wchar_t c : text) {
    char code[16];
    std::snprintf(code, sizeof code, c >= 33 && c < 127 ? "%c" : "\\x%X", static_cast<int>(c));
    shown += code;
  }
  return shown;
}

std::string Show(const std::vector<std::wstring>& arguments) {
  std::string shown = "[";
  for (const std::wstring& argument : arguments) {
    shown += (shown.size() > 1 ? ", \"" : "\"") + Show(argument) + "\"";
  }
  return shown + "]";
}

void Check(bool holds, const char* what, std::wstring_view raw,
           const std::vector<std::wstring>& arguments) {
  if (!holds) {
    std::fprintf(stderr, "Check failed: %s\n  line: %s\n  split: %s\n", what, Show(raw).c_str(),
                 Show(arguments).c_str());
    std::abort();
  }
}

bool IsSeparator(wchar_t c) {
  return c >= 1 && c <= 32;
}

// The documented rules said another way. With no escape character, a
// character lies inside quotes exactly when an odd number of quotes stands
// before it on the line. The arguments are the runs between separators that
// lie outside quotes, with their quotes dropped; a run made only of empty quote
// pairs gives no argument.
std::vector<std::wstring> SplitByQuoteParity(std::wstring_view raw) {
  raw = raw.substr(0, raw.find(L'\0'));
  std::vector<std::wstring> arguments;
  std::wstring text;
  std::size_t quotes = 0;
  bool inRun = false;
  const auto endRun = [&] {
    if (inRun && !(text.empty() && quotes % 2 == 0)) {
      arguments.push_back(text);
    }
    text.clear();
    quotes = 0;
    inRun = false;
  };
  bool inQuotes = false;
  for (const wchar_t c : raw) {
    if (c == L'"') {
      inQuotes = !inQuotes;
      ++quotes;
      inRun = true;
    } else if (IsSeparator(c) && !inQuotes) {
      endRun();
    } else {
      text += c;
      inRun = true;
    }
  }
  endRun();
  return arguments;
}

// The line a caller builds to pass these arguments on: each one quoted, an
// empty last one as a lone quote at the end.
std::wstring Quoted(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const std::wstring& argument : arguments) {
    line += argument.empty() ? L" \"" : L" \"" + argument + L"\"";
  }
  return line;
}

TMode DocumentedMode(const std::vector<std::wstring>& arguments) {
  if (arguments.size() < 2) {
    return TMode::None;
  }
  if (arguments[1] == L"/s") {
    return TMode::Saver;
  }
  return arguments[1].size() >= 2 && arguments[1][0] == L'/' && arguments[1][1] == L'c'
             ? TMode::Settings
             : TMode::None;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring raw = Decode(data, size);
  const std::vector<std::wstring> arguments = app::SplitCommandLine(raw);

  const std::wstring_view line = std::wstring_view(raw).substr(0, raw.find(L'\0'));
  Check(arguments == app::SplitCommandLine(line), "the line ends at its first NUL", raw, arguments);
  const bool lineHasQuote = line.find(L'"') != std::wstring_view::npos;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    Check(argument.find(L'"') == std::wstring::npos, "quotes are dropped", raw, arguments);
    Check(argument.find(L'\0') == std::wstring::npos, "no argument holds a NUL", raw, arguments);
    bool hasSeparator = false;
    for (const wchar_t c : argument) {
      hasSeparator = hasSeparator || IsSeparator(c);
    }
    Check(!hasSeparator || lineHasQuote, "separators in an argument come from inside quotes", raw,
          arguments);
    Check(!argument.empty() || (lineHasQuote && i + 1 == arguments.size()),
          "only a last argument opened by a lone quote can be empty", raw, arguments);
  }
  Check(arguments == SplitByQuoteParity(raw), "arguments are the quote-parity runs", raw,
        arguments);
  Check(app::SplitCommandLine(Quoted(arguments)) == arguments,
        "quoting each argument passes the same arguments on", raw, arguments);

  const TMode mode = app::ChooseMode(arguments);
  Check(mode == DocumentedMode(arguments), "the mode follows the first argument", raw, arguments);
  return 0;
}
