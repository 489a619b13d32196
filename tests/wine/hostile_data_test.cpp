// vimb.scr given hostile input: a stored Type of every value kind and of
// awkward sizes, and command lines that are long, oddly quoted or full of
// control characters. Whatever it gets, it must not crash, it shows the error
// box exactly for a Type it cannot use, and it ends with status 0.
//
// What a Type means: no value, or one of size 0 of any kind, is "" (Bits); a
// string kind (REG_SZ, REG_EXPAND_SZ) is its text up to the first NUL, and
// only the text "1" means Integers; any other kind with data is refused with
// the error box, after which the program carries on as for "".
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "forms/handles.h"
#include "program_driver.h"
#include "wine_test_support.h"

namespace wine_testing {
namespace {

using namespace std::string_literals;

constexpr const wchar_t* BoxClass = L"#32770";
constexpr const wchar_t* WrongKindText = L"Invalid data type for 'Type'";
// Wine's box for a program that crashed; the crashed process lives on behind
// it, so a crash would otherwise look like a program still running.
constexpr const wchar_t* CrashBoxCaption = L"Program Error";

bool CrashBoxShowing() {
  return ::FindWindowW(BoxClass, CrashBoxCaption) != nullptr;
}

bool ErrorBoxShowing() {
  return ::FindWindowW(BoxClass, ApplicationTitle) != nullptr;
}

// Text as the registry keeps it: UTF-16, little-endian, no terminator.
std::string Utf16(std::wstring_view text) {
  std::string bytes;
  for (const wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

const std::string WideNul = "\0\0"s;

// A value as stored: its kind and its bytes.
struct TValue {
  DWORD Kind = REG_NONE;
  std::string Bytes;
  friend bool operator==(const TValue&, const TValue&) = default;
};

using TValues = std::map<std::wstring, TValue>;

void PrintTo(const TValues& values, std::ostream* os) {
  for (const auto& [name, value] : values) {
    *os << "\n  ";
    for (const wchar_t c : name) {
      *os << static_cast<char>(c);
    }
    *os << ": kind " << value.Kind << ", " << value.Bytes.size() << " bytes";
    if (value.Bytes.size() <= 16) {
      for (const char byte : value.Bytes) {
        static constexpr char Digits[] = "0123456789abcdef";
        *os << ' ' << Digits[(byte >> 4) & 0xF] << Digits[byte & 0xF];
      }
    }
  }
}

// Every value under the Settings key, as stored.
TValues SettingsValues() {
  TValues values;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return values;
  }
  forms::unique_hkey owner(key);
  std::string data(1 << 17, '\0');
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    DWORD kind = REG_NONE;
    DWORD size = static_cast<DWORD>(data.size());
    if (::RegEnumValueW(key, index, name, &nameLength, nullptr, &kind,
                        reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) {
      return values;
    }
    values[std::wstring(name, nameLength)] = {kind, data.substr(0, size)};
  }
}

// Values that share the Settings key with Type; nothing may touch them.
const TValues Neighbours = {{L"Other", {REG_SZ, Utf16(L"keep") + WideNul}},
                            {L"Number", {REG_DWORD, "\7\0\0\0"s}},
                            {L"Blob", {REG_BINARY, "\1\2\3"s}}};

// How Type reaches the registry: its bytes exactly as given (a Unicode
// program's RegSetValueExW), or as ANSI text that RegSetValueExA converts to
// UTF-16 for the string kinds.
enum class TWriter { Raw, Ansi };

void StoreValue(const wchar_t* name, const TValue& value) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  forms::unique_hkey owner(key);
  ASSERT_EQ(
      ::RegSetValueExW(key, name, 0, value.Kind, reinterpret_cast<const BYTE*>(value.Bytes.data()),
                       static_cast<DWORD>(value.Bytes.size())),
      ERROR_SUCCESS);
}

enum class TOutcome { Bits, Integers, WrongKind };

struct TTypeCase {
  std::string Name;
  DWORD Kind;
  std::string Bytes;
  TWriter Writer;
  TOutcome Outcome;
  friend void PrintTo(const TTypeCase& c, std::ostream* os) { *os << c.Name; }
};

struct TKind {
  const char* Name;
  DWORD Kind;
};

constexpr TKind Kinds[] = {{"None", REG_NONE},          {"Sz", REG_SZ},
                           {"ExpandSz", REG_EXPAND_SZ}, {"Binary", REG_BINARY},
                           {"Dword", REG_DWORD},        {"DwordBigEndian", REG_DWORD_BIG_ENDIAN},
                           {"Link", REG_LINK},          {"MultiSz", REG_MULTI_SZ},
                           {"Qword", REG_QWORD}};

bool IsStringKind(DWORD kind) {
  return kind == REG_SZ || kind == REG_EXPAND_SZ;
}

// Data of each size, and what it means stored as a string kind. Every kind
// gets the same bytes: whether they spell "1" must not matter to the others.
struct TSizedData {
  const char* Name;
  std::string Bytes;
  TOutcome AsString;
};

std::vector<TSizedData> SizedData() {
  const std::string one = Utf16(L"1");
  std::string oneThenJunk = one + WideNul;
  while (oneThenJunk.size() < 65536) {
    oneThenJunk += Utf16(L"x");
  }
  std::string onesOnly;
  while (onesOnly.size() < 65536) {
    onesOnly += one;
  }
  return {
      {"Size0", "", TOutcome::Bits},
      // Half a UTF-16 character: no text at all.
      {"Size1", "1", TOutcome::Bits},
      // "1" without its terminating NUL.
      {"Size2", one, TOutcome::Integers},
      // "1" and half a NUL.
      {"Size3", one + "\0"s, TOutcome::Integers},
      // "1", NUL, then stray bytes.
      {"Size7", one + WideNul + "abc", TOutcome::Integers},
      // 64 KiB: "1", NUL, then 32,766 characters of junk.
      {"Size64KiB", oneThenJunk, TOutcome::Integers},
      // 64 KiB of ones and no NUL: the text is 32,768 ones, not "1".
      {"Size64KiBNoNul", onesOnly, TOutcome::Bits},
  };
}

// Every kind with every size: size 0 reads as "", a string kind as its text,
// any other kind with data is refused.
std::vector<TTypeCase> KindsBySizes() {
  std::vector<TTypeCase> cases;
  for (const TKind& kind : Kinds) {
    for (const TSizedData& data : SizedData()) {
      // For the other kinds one 64 KiB case says it all.
      if (!IsStringKind(kind.Kind) && data.Name == "Size64KiBNoNul"s) {
        continue;
      }
      const TOutcome outcome = data.Bytes.empty()        ? TOutcome::Bits
                               : IsStringKind(kind.Kind) ? data.AsString
                                                         : TOutcome::WrongKind;
      cases.push_back(
          {std::string(kind.Name) + "_" + data.Name, kind.Kind, data.Bytes, TWriter::Raw, outcome});
    }
  }
  return cases;
}

// Texts as other programs store them.
std::vector<TTypeCase> Texts() {
  return {
      // RegSetValueExA with the length of the text alone: no NUL at all.
      {"AnsiSzOneWithoutNul", REG_SZ, "1", TWriter::Ansi, TOutcome::Integers},
      {"AnsiExpandSzOneWithoutNul", REG_EXPAND_SZ, "1", TWriter::Ansi, TOutcome::Integers},
      {"AnsiSzOneNulJunk", REG_SZ, "1\0junk"s, TWriter::Ansi, TOutcome::Integers},
      {"AnsiSzNulOnly", REG_SZ, "\0"s, TWriter::Ansi, TOutcome::Bits},
      {"AnsiSzNulThenOne", REG_SZ, std::string{'\0', '1'}, TWriter::Ansi, TOutcome::Bits},
      {"AnsiSzTen", REG_SZ, "10", TWriter::Ansi, TOutcome::Bits},
      {"AnsiSzBlankOne", REG_SZ, " 1", TWriter::Ansi, TOutcome::Bits},
      {"AnsiSzOneBlank", REG_SZ, "1 ", TWriter::Ansi, TOutcome::Bits},
      // The text as stored, not expanded (the test sets VIMB_TEST_ONE=1 for
      // the program's environment).
      {"ExpandSzVariableStaysText", REG_EXPAND_SZ, Utf16(L"%VIMB_TEST_ONE%") + WideNul,
       TWriter::Raw, TOutcome::Bits},
      // Characters that only look like "1", and an unpaired surrogate.
      {"SzFullwidthOne", REG_SZ, Utf16(L"\xFF11") + WideNul, TWriter::Raw, TOutcome::Bits},
      {"SzSuperscriptOne", REG_SZ, Utf16(L"\x00B9") + WideNul, TWriter::Raw, TOutcome::Bits},
      {"SzLoneSurrogate", REG_SZ, Utf16(L"\xD800") + WideNul, TWriter::Raw, TOutcome::Bits},
      // A kind number the registry has no name for.
      {"KindTwelve", 12, Utf16(L"1") + WideNul, TWriter::Raw, TOutcome::WrongKind},
      {"KindAllOnes", 0xFFFFFFFF, Utf16(L"1") + WideNul, TWriter::Raw, TOutcome::WrongKind},
  };
}

std::string CaseName(const ::testing::TestParamInfo<TTypeCase>& info) {
  return info.param.Name;
}

class HostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseRealPixels();
    DeleteCompanyKey();
    ::SetEnvironmentVariableW(L"VIMB_TEST_ONE", L"1");
    // Over the saver's banner, where movement ends nothing.
    MoveMouseTo(5, 5);
  }
  void TearDown() override {
    EXPECT_FALSE(CrashBoxShowing());
    // Another test's program must not meet a box left over from this one.
    for (const wchar_t* caption : {CrashBoxCaption, ApplicationTitle}) {
      while (HWND box = ::FindWindowW(BoxClass, caption)) {
        ::PostMessageW(box, WM_CLOSE, 0, 0);
        Pause(200);
      }
    }
    DeleteCompanyKey();
  }

  // Type and its neighbours in place; returns all of them as stored.
  TValues StoreSettings(const TTypeCase& c) {
    for (const auto& [name, value] : Neighbours) {
      StoreValue(name.c_str(), value);
    }
    if (c.Writer == TWriter::Ansi) {
      StoreType(c.Kind, c.Bytes);
    } else {
      StoreValue(L"Type", {c.Kind, c.Bytes});
    }
    return SettingsValues();
  }
};

// Waits for the program's window. A Type it cannot use shows the error box
// first, which OK dismisses; any other shows none.
HWND WindowAfterAnyErrorBox(TVimbProcess& program, TOutcome outcome, const wchar_t* className,
                            const wchar_t* caption) {
  if (outcome == TOutcome::WrongKind) {
    HWND box = WaitForTopWindow(BoxClass, ApplicationTitle, 10000);
    EXPECT_NE(box, nullptr) << "no error box";
    if (box != nullptr) {
      wchar_t text[128] = {};
      ::GetDlgItemTextW(box, 0xFFFF, text, 128);
      EXPECT_STREQ(text, WrongKindText);
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
  }
  HWND window = program.WaitForWindow(className, caption);
  EXPECT_NE(window, nullptr) << (CrashBoxShowing() ? "crashed" : "no window");
  // The box comes before the window, so none has come when none shows now.
  EXPECT_FALSE(ErrorBoxShowing()) << "unexpected error box";
  return window;
}

class DialogTypeTest : public HostileTest, public ::testing::WithParamInterface<TTypeCase> {};

TEST_P(DialogTypeTest, PreselectsWhatTypeMeansAndOkStoresOnlyTheChoice) {
  const TTypeCase& c = GetParam();
  TValues expected = StoreSettings(c);
  ASSERT_EQ(expected.size(), 4u);

  TVimbProcess program(L"/c");
  HWND dialog = WindowAfterAnyErrorBox(program, c.Outcome, DialogClass, DialogCaption);
  ASSERT_NE(dialog, nullptr);
  const bool integers = c.Outcome == TOutcome::Integers;
  EXPECT_EQ(CheckedItem(dialog), integers ? 1 : 0);

  Pause(200);
  ClickOn(::FindWindowExW(dialog, nullptr, L"BUTTON", L"OK"));
  EXPECT_EQ(program.WaitForExit(5000), 0u);
  expected[L"Type"] = {REG_SZ, Utf16(integers ? L"1" : L"0") + WideNul};
  EXPECT_EQ(SettingsValues(), expected);
}

INSTANTIATE_TEST_SUITE_P(KindsBySizes, DialogTypeTest, ::testing::ValuesIn(KindsBySizes()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Texts, DialogTypeTest, ::testing::ValuesIn(Texts()), CaseName);

class SaverTypeTest : public HostileTest, public ::testing::WithParamInterface<TTypeCase> {};

// The saver covers the screen, or after the error box shows its window at
// design size; either way it runs until a key and leaves the settings alone.
TEST_P(SaverTypeTest, RunsAndShowsTheErrorBoxOnlyForATypeItCannotUse) {
  const TTypeCase& c = GetParam();
  const TValues stored = StoreSettings(c);

  TVimbProcess saver(L"/s");
  HWND window = WindowAfterAnyErrorBox(saver, c.Outcome, SaverClass, SaverCaption);
  ASSERT_NE(window, nullptr);
  RECT rect;
  ::GetWindowRect(window, &rect);
  const bool covers = rect.left == 0 && rect.top == 0 && rect.right == 1920 && rect.bottom == 1080;
  EXPECT_EQ(covers, c.Outcome != TOutcome::WrongKind);

  Pause(300);
  EXPECT_TRUE(saver.Running());
  PressKey(VK_SPACE);
  EXPECT_EQ(saver.WaitForExit(5000), 0u);
  EXPECT_EQ(SettingsValues(), stored);
}

// Each kind with data of an odd size, with none, and with 64 KiB.
std::vector<TTypeCase> SaverCases() {
  std::vector<TTypeCase> cases;
  for (TTypeCase& c : KindsBySizes()) {
    if (c.Name.ends_with("_Size0") || c.Name.ends_with("_Size7") ||
        c.Name.ends_with("_Size64KiB")) {
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(KindsBySizes, SaverTypeTest, ::testing::ValuesIn(SaverCases()), CaseName);

// Command lines. The program splits its raw command line itself: blanks and
// control characters 1 to 32 separate arguments, double quotes group, an
// empty pair of quotes at the start of an argument is skipped, there is no
// escape character, and the first argument names the program. The saver
// runs for a next argument of exactly "/s", the dialog for one beginning
// with "/c"; anything else ends at once with status 0 and shows nothing.

enum class TMode { Nothing, Saver, Dialog };

struct TLineCase {
  std::string Name;
  // The whole command line; "{exe}" stands for the program's quoted path and
  // "{pad}" for as many copies of Pad as bring the line to its longest.
  std::wstring Line;
  TMode Mode;
  std::wstring Pad = {};
  friend void PrintTo(const TLineCase& c, std::ostream* os) { *os << c.Name; }
};

std::wstring ProgramPath() {
  return ProgramFolder() + L"vimb.scr";
}

// The longest command line a process can have: 32,767 characters with its NUL.
constexpr std::size_t LongestLine = 32766;

std::wstring Replace(std::wstring text, std::wstring_view what, std::wstring_view with) {
  if (const std::size_t at = text.find(what); at != std::wstring::npos) {
    text.replace(at, what.size(), with);
  }
  return text;
}

std::wstring SpelledOut(const TLineCase& c) {
  std::wstring line = Replace(c.Line, L"{exe}", L"\"" + ProgramPath() + L"\"");
  if (c.Pad.empty()) {
    return line;
  }
  std::wstring pad;
  const std::size_t room = LongestLine - (line.size() - 5);
  while (pad.size() + c.Pad.size() <= room) {
    pad += c.Pad;
  }
  return Replace(line, L"{pad}", pad);
}

// vimb.scr started with exactly this command line.
class TStarted {
 public:
  explicit TStarted(std::wstring line) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    FStarted = ::CreateProcessW(ProgramPath().c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, &startup, &FProcess) != FALSE;
    EXPECT_TRUE(FStarted) << "CreateProcess failed: " << ::GetLastError();
  }
  TStarted(const TStarted&) = delete;
  ~TStarted() {
    if (!FStarted) {
      return;
    }
    if (!WaitForExit(0)) {
      ::TerminateProcess(FProcess.hProcess, 99);
      ::WaitForSingleObject(FProcess.hProcess, 5000);
    }
    ::CloseHandle(FProcess.hThread);
    ::CloseHandle(FProcess.hProcess);
  }
  bool Started() const { return FStarted; }
  DWORD Id() const { return FProcess.dwProcessId; }
  std::optional<DWORD> WaitForExit(DWORD timeoutMs) {
    if (::WaitForSingleObject(FProcess.hProcess, timeoutMs) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(FProcess.hProcess, &code);
    return code;
  }

 private:
  bool FStarted = false;
  PROCESS_INFORMATION FProcess{};
};

struct TWindowSearch {
  DWORD ProcessId;
  std::vector<HWND> Found;
};

// The visible top-level windows of a process.
std::vector<HWND> VisibleWindowsOf(DWORD processId) {
  TWindowSearch search{processId, {}};
  ::EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<TWindowSearch*>(context);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == s->ProcessId && ::IsWindowVisible(window)) {
          s->Found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// The process's visible window of that class and caption, once there.
HWND WaitForWindowOf(DWORD processId, const wchar_t* className, const wchar_t* caption) {
  const DWORD start = ::GetTickCount();
  do {
    for (HWND window : VisibleWindowsOf(processId)) {
      wchar_t name[64] = {};
      wchar_t text[64] = {};
      ::GetClassNameW(window, name, 64);
      ::GetWindowTextW(window, text, 64);
      if (std::wstring_view(name) == className && std::wstring_view(text) == caption) {
        return window;
      }
    }
    ::Sleep(10);
  } while (::GetTickCount() - start < 10000);
  return nullptr;
}

class CommandLineTest : public HostileTest, public ::testing::WithParamInterface<TLineCase> {};

TEST_P(CommandLineTest, RunsTheModeOfTheFirstArgumentOrNothing) {
  const std::wstring line = SpelledOut(GetParam());
  ASSERT_LE(line.size(), LongestLine);
  TStarted program(line);
  ASSERT_TRUE(program.Started());

  switch (GetParam().Mode) {
    case TMode::Nothing: {
      // Watch it to the end: no window of its own may show on the way.
      std::size_t windows = 0;
      std::optional<DWORD> status;
      const DWORD start = ::GetTickCount();
      while (!status && ::GetTickCount() - start < 5000) {
        windows += VisibleWindowsOf(program.Id()).size();
        status = program.WaitForExit(5);
      }
      EXPECT_EQ(status, 0u);
      EXPECT_EQ(windows, 0u);
      break;
    }
    case TMode::Saver:
      EXPECT_NE(WaitForWindowOf(program.Id(), SaverClass, SaverCaption), nullptr);
      Pause(300);
      PressKey(VK_SPACE);
      EXPECT_EQ(program.WaitForExit(5000), 0u);
      break;
    case TMode::Dialog:
      EXPECT_NE(WaitForWindowOf(program.Id(), DialogClass, DialogCaption), nullptr);
      Pause(200);
      PressKey(VK_ESCAPE);
      EXPECT_EQ(program.WaitForExit(5000), 0u);
      break;
  }
  EXPECT_FALSE(ErrorBoxShowing());
}

// Control characters separate arguments. Each one alone, between "x" and
// "y": as a separator it makes "y" the first argument and nothing runs; were
// it part of an argument, "/c" would come first and open the dialog. Then all
// of them at once around the saver's switch.
std::vector<TLineCase> ControlCharacterLines() {
  std::vector<TLineCase> cases;
  std::wstring all;
  for (wchar_t code = 1; code < 32; ++code) {
    const std::wstring c(1, code);
    cases.push_back(
        {"Control" + std::to_string(code) + "Separates", L"x" + c + L"y /c", TMode::Nothing});
    all += c;
  }
  cases.push_back(
      {"AllControlsAroundSaverSwitch", L"{exe}" + all + L"/s" + all + L"junk", TMode::Saver});
  return cases;
}

std::vector<TLineCase> OddLines() {
  return {
      {"NoArguments", L"{exe}", TMode::Nothing},
      {"OnlyBlanks", L"{exe} \t \x01 \x1F ", TMode::Nothing},
      {"CapitalS", L"{exe} /S", TMode::Nothing},
      {"CapitalC", L"{exe} /C", TMode::Nothing},
      {"Preview", L"{exe} /p 1234", TMode::Nothing},
      {"Dash", L"{exe} -s", TMode::Nothing},
      {"SaverSwitchWithJunk", L"{exe} /sx", TMode::Nothing},
      {"SaverSwitchColon", L"{exe} /s:1234", TMode::Nothing},
      {"SaverSwitchThenDelete", L"{exe} /s\x7F", TMode::Nothing},
      {"SaverSwitchThenNoBreakSpace", L"{exe} /s\xA0", TMode::Nothing},
      {"FullwidthS", L"{exe} /\xFF53", TMode::Nothing},
      {"SaverThenDialogSwitch", L"{exe} /s /c", TMode::Saver},
      {"DialogThenSaverSwitch", L"{exe} /c /s", TMode::Dialog},
      {"SecondArgumentOnly", L"{exe} x /s", TMode::Nothing},
      {"DialogSwitchWithControls", L"{exe} /c\x01\x02\x03", TMode::Dialog},
      {"ControlsBeforeDialogSwitch", L"{exe}\x1B\x1B/c:\x07", TMode::Dialog},
      {"DialogPrefixThenJunk", L"{exe} /c\x7F\xFF11!", TMode::Dialog},
      // Quotes.
      {"QuotedSaverSwitch", L"{exe} \"/s\"", TMode::Saver},
      {"UnclosedQuote", L"{exe} \"/s", TMode::Saver},
      {"QuoteInside", L"{exe} /\"s\"", TMode::Saver},
      {"EmptyQuotesAfter", L"{exe} /s\"\"", TMode::Saver},
      {"EmptyQuotesBefore", L"{exe} \"\"/s", TMode::Saver},
      {"EmptyQuotePairsAndBlanks", L"{exe} \"\" \"\"\t\"\"/s", TMode::Saver},
      {"QuotedSwitchThenJunk", L"{exe} \"/s\"x", TMode::Nothing},
      {"QuotedBlank", L"{exe} \"/s \"", TMode::Nothing},
      {"QuotedDialogSwitchWithBlank", L"{exe} \"/c x\"", TMode::Dialog},
      {"BackslashIsNoEscape", L"{exe} \\\"/s\\\"", TMode::Nothing},
      {"LoneQuote", L"{exe} \"", TMode::Nothing},
      // The first argument is the program's name, however it is spelled.
      {"NoProgramName", L"/s", TMode::Nothing},
      {"BareProgramName", L"x /s", TMode::Saver},
      {"SwitchGluedToProgramName", L"{exe}/s", TMode::Nothing},
      {"ProgramNameEndedByControl", L"vimb.scr\x01/c", TMode::Dialog},
      // The longest lines.
      {"LongArgumentsAfterSaverSwitch", L"{exe} /s {pad}", TMode::Saver, L"x "},
      {"LongDialogSwitch", L"{exe} /c{pad}", TMode::Dialog, L"y"},
      {"LongJunk", L"{exe} {pad}", TMode::Nothing, L"z"},
      {"LongEmptyQuotesBeforeSaverSwitch", L"{exe} {pad}/s", TMode::Saver, L"\"\""},
      {"LongControlsBeforeDialogSwitch", L"{exe}{pad}/c", TMode::Dialog, L"\x01\x1F"},
      {"LongUnclosedQuote", L"{exe} \"/s {pad}", TMode::Nothing, L"q"},
  };
}

std::string LineName(const ::testing::TestParamInfo<TLineCase>& info) {
  return info.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Odd, CommandLineTest, ::testing::ValuesIn(OddLines()), LineName);
INSTANTIATE_TEST_SUITE_P(Controls, CommandLineTest, ::testing::ValuesIn(ControlCharacterLines()),
                         LineName);

}  // namespace
}  // namespace wine_testing
