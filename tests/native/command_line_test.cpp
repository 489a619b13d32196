/*
 * Checks how a raw command line is split into arguments and how the result selects a mode. A table
 * row is split once, and that one result is both compared with the expected arguments and handed
 * to ChooseMode, so a row ties the two steps together. The splitter returns the program name as
 * its first element, while the rows list what follows it. The empty line has its own test because
 * it yields no program name to skip.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace app {
namespace {

struct TLineCase {
  std::wstring_view Raw;
  std::vector<std::wstring> Arguments;  // after the program name
  TMode Mode;
};

class CommandLineTest : public ::testing::TestWithParam<TLineCase> {};

TEST_P(CommandLineTest, SplitsAndChoosesTheMode) {
  const TLineCase& c = GetParam();
  const std::vector<std::wstring> split = SplitCommandLine(c.Raw);
  // Stops the test here when nothing was split off, since begin() + 1 on an empty vector would be
  // undefined.
  ASSERT_FALSE(split.empty());
  EXPECT_EQ(std::vector<std::wstring>(split.begin() + 1, split.end()), c.Arguments);
  EXPECT_EQ(ChooseMode(split), c.Mode);
}

using W = std::vector<std::wstring>;

// The /s switch must match whole (/sx gives None), while /c also matches as a prefix (/c:0,
// /config), and capitals match neither. The last row passes its length because a view built from
// the bare literal would stop at the zero: 8 characters of name, a blank, /s, the zero and /c make
// 14. Its expected arguments hold just /s, so a zero ends the line instead of separating
// arguments.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(TLineCase{L"vimb.scr", {}, TMode::None},
                      TLineCase{L"vimb.scr   ", {}, TMode::None},
                      TLineCase{L"vimb.scr /s", W{L"/s"}, TMode::Saver},
                      TLineCase{L"vimb.scr /s 1 2", W{L"/s", L"1", L"2"}, TMode::Saver},
                      TLineCase{L"vimb.scr /S", W{L"/S"}, TMode::None},
                      TLineCase{L"vimb.scr /sx", W{L"/sx"}, TMode::None},
                      TLineCase{L"vimb.scr /c", W{L"/c"}, TMode::Settings},
                      TLineCase{L"vimb.scr /c:0", W{L"/c:0"}, TMode::Settings},
                      TLineCase{L"vimb.scr /config", W{L"/config"}, TMode::Settings},
                      TLineCase{L"vimb.scr /C:1234", W{L"/C:1234"}, TMode::None},
                      TLineCase{L"vimb.scr /p 1234", W{L"/p", L"1234"}, TMode::None},
                      TLineCase{L"vimb.scr /a", W{L"/a"}, TMode::None},
                      // Quotes: dropped, blanks inside kept, no escapes.
                      TLineCase{L"\"C:\\Program Files\\vimb.scr\" \"/s\"", W{L"/s"}, TMode::Saver},
                      TLineCase{L"vimb.scr \"/c\":1 x", W{L"/c:1", L"x"}, TMode::Settings},
                      TLineCase{L"vimb.scr \"/s \"", W{L"/s "}, TMode::None},
                      TLineCase{L"vimb.scr a\"b c\"d", W{L"ab cd"}, TMode::None},
                      TLineCase{L"vimb.scr \"a\\\" /s", W{L"a\\", L"/s"}, TMode::None},
                      TLineCase{L"vimb.scr \"/s", W{L"/s"},
                                TMode::Saver},  // unclosed: runs to the end
                      // Empty quote pairs before an argument are skipped, inside one dropped.
                      TLineCase{L"vimb.scr \"\" /s", W{L"/s"}, TMode::Saver},
                      TLineCase{L"vimb.scr \"\"\"\"/c", W{L"/c"}, TMode::Settings},
                      TLineCase{L"vimb.scr \"\"", {}, TMode::None},
                      TLineCase{L"vimb.scr /\"\"s", W{L"/s"}, TMode::Saver},
                      // Control characters separate, like blanks.
                      TLineCase{L"vimb.scr\t/s\x01x\x1fy", W{L"/s", L"x", L"y"}, TMode::Saver},
                      TLineCase{std::wstring_view(L"vimb.scr /s\0/c", 14), W{L"/s"}, TMode::Saver}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

// ChooseMode has to cope with a vector that lacks even the program name.
TEST(CommandLine, EmptyLineHasNoArguments) {
  EXPECT_TRUE(SplitCommandLine(L"").empty());
  EXPECT_EQ(ChooseMode({}), TMode::None);
}

}  // namespace
}  // namespace app
