// The Linux program's command line: which window it draws in, which digits,
// and what it refuses.
#include "saver/options.h"

#include <gtest/gtest.h>

#include <optional>

#include "saver/program_error.h"
#include "saver/window_id.h"

namespace saver {
namespace {

using settings::TGlyphChoice;

// A text and the id it must parse to; an empty optional means the text has to be refused. Zero is
// among the refused values, so no row expects an id of 0.
struct TIdCase {
  const char* Text;
  std::optional<std::uint32_t> Id;
};

class WindowIdTest : public ::testing::TestWithParam<TIdCase> {};

// Comparing whole optionals checks both halves at once: a refused text must give no value, and an
// accepted one exactly this number.
TEST_P(WindowIdTest, ReadsDecimalAndHexadecimalOnly) {
  EXPECT_EQ(ParseWindowId(GetParam().Text), GetParam().Id);
}

// The limits sit side by side: 4294967295 (0xffffffff) is the largest 32-bit id, and 4294967296,
// one more, must be refused rather than wrap round to 0. The whole text has to be the number, so
// signs, blanks on either side and trailing letters are refused, which strtoul alone would partly
// let through. A leading zero is harmless: "007" is 7.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowIdTest,
    ::testing::Values(
        TIdCase{"1234", 1234u}, TIdCase{"0x4a00003", 0x4a00003u}, TIdCase{"0X4A00003", 0x4a00003u},
        TIdCase{"4294967295", 0xFFFFFFFFu}, TIdCase{"0xffffffff", 0xFFFFFFFFu}, TIdCase{"007", 7u},
        TIdCase{"", std::nullopt}, TIdCase{"0", std::nullopt}, TIdCase{"0x0", std::nullopt},
        TIdCase{"0x", std::nullopt}, TIdCase{"x12", std::nullopt}, TIdCase{"12x", std::nullopt},
        TIdCase{"4294967296", std::nullopt}, TIdCase{"0x100000000", std::nullopt},
        TIdCase{"-5", std::nullopt}, TIdCase{"+5", std::nullopt}, TIdCase{" 5", std::nullopt},
        TIdCase{"5 ", std::nullopt}, TIdCase{"0x-5", std::nullopt}, TIdCase{"1e3", std::nullopt},
        TIdCase{"abc", std::nullopt}));

// One command line, without the program's name, together with the variable's value and the options
// that must come out. WindowId counts only when Target is TTarget::WindowId; in the other rows its
// 0 is a filler.
struct TOptionsCase {
  const char* Name;
  std::vector<std::string_view> Args;
  const char* Environment;  // XSCREENSAVER_WINDOW, null when unset
  TTarget Target;
  std::uint32_t WindowId;
  TGlyphChoice Glyphs;
  bool Help;
};

class OptionsTest : public ::testing::TestWithParam<TOptionsCase> {};

TEST_P(OptionsTest, ChoosesTheWindowAndTheDigits) {
  const TOptionsCase& c = GetParam();
  const TOptions options = ParseOptions(c.Args, c.Environment);
  EXPECT_EQ(options.Target, c.Target);
  // The id is compared only when it is the chosen target, so these cases promise nothing about its
  // value otherwise.
  if (c.Target == TTarget::WindowId) {
    EXPECT_EQ(options.WindowId, c.WindowId);
  }
  EXPECT_EQ(options.Glyphs, c.Glyphs);
  EXPECT_EQ(options.Help, c.Help);
}

constexpr auto Bits = TGlyphChoice::Bits;
constexpr auto Integers = TGlyphChoice::Integers;

// The variable beats an absent target and --root, but gives way to --window-id, --window and
// --fullscreen: "--root" with "33" draws in window 33, while "--window-id 5" with "33" draws in 5.
// An empty variable counts as unset, so --root then means the root window. Among several targets
// or digit sets the last one wins. --display must take ":5" as its value, or that would be read as
// an option of its own.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionsTest,
    ::testing::Values(
        TOptionsCase{"Nothing", {}, nullptr, TTarget::OwnWindow, 0, Bits, false},
        TOptionsCase{"Root", {"--root"}, nullptr, TTarget::Root, 0, Bits, false},
        TOptionsCase{"RootOneDash", {"-root"}, nullptr, TTarget::Root, 0, Bits, false},
        TOptionsCase{"Decimal", {"--window-id", "77"}, nullptr, TTarget::WindowId, 77, Bits, false},
        TOptionsCase{"Hex", {"--window-id", "0x4d"}, nullptr, TTarget::WindowId, 77, Bits, false},
        TOptionsCase{"Integers", {"--integers"}, nullptr, TTarget::OwnWindow, 0, Integers, false},
        TOptionsCase{
            "LastDigitsWin", {"--integers", "--bits"}, nullptr, TTarget::OwnWindow, 0, Bits, false},
        TOptionsCase{"Help", {"--help"}, nullptr, TTarget::OwnWindow, 0, Bits, true},
        TOptionsCase{
            "Display", {"--display", ":5", "--root"}, nullptr, TTarget::Root, 0, Bits, false},
        // XScreenSaver runs "vimb --root" and names its window in the variable.
        TOptionsCase{"VariableAlone", {}, "0x21", TTarget::WindowId, 33, Bits, false},
        TOptionsCase{"VariableWithRoot", {"--root"}, "33", TTarget::WindowId, 33, Bits, false},
        TOptionsCase{"EmptyVariable", {"--root"}, "", TTarget::Root, 0, Bits, false},
        TOptionsCase{
            "IdOverVariable", {"--window-id", "5"}, "33", TTarget::WindowId, 5, Bits, false},
        TOptionsCase{
            "OwnWindowOverVariable", {"--window"}, "33", TTarget::OwnWindow, 0, Bits, false},
        TOptionsCase{"Fullscreen", {"--fullscreen"}, nullptr, TTarget::Fullscreen, 0, Bits, false},
        TOptionsCase{
            "FullscreenOverVariable", {"-fullscreen"}, "33", TTarget::Fullscreen, 0, Bits, false},
        TOptionsCase{"LastTargetWins",
                     {"--window-id", "5", "--root"},
                     nullptr,
                     TTarget::Root,
                     0,
                     Bits,
                     false}),
    [](const auto& info) { return info.param.Name; });

struct TFpsCase {
  const char* Name;
  std::vector<std::string_view> Args;
  bool ShowFrameRate;
};

class FpsOptionTest : public ::testing::TestWithParam<TFpsCase> {};

TEST_P(FpsOptionTest, ShowsTheFrameRateOnlyWhenAsked) {
  EXPECT_EQ(ParseOptions(GetParam().Args, nullptr).ShowFrameRate, GetParam().ShowFrameRate);
}

// The "Nothing" row still passes --root, so an unrelated option must not switch the frame rate on.
INSTANTIATE_TEST_SUITE_P(CommandLines, FpsOptionTest,
                         ::testing::Values(TFpsCase{"Nothing", {"--root"}, false},
                                           TFpsCase{"Fps", {"--root", "--fps"}, true},
                                           TFpsCase{"FpsOneDash", {"-fps"}, true}),
                         [](const auto& info) { return info.param.Name; });

TEST(X11OptionTest, ForcesX11OnlyWhenAsked) {
  EXPECT_FALSE(ParseOptions({"--fullscreen"}, nullptr).ForceX11);
  EXPECT_TRUE(ParseOptions({"--fullscreen", "--x11"}, nullptr).ForceX11);
  EXPECT_TRUE(ParseOptions({"-x11"}, nullptr).ForceX11);
}

// Says is a fragment to be found somewhere in the message, not the whole of it, so the wording
// around it may change freely.
struct TRefusalCase {
  const char* Name;
  std::vector<std::string_view> Args;
  const char* Environment;
  int Status;
  const char* Says;
};

class RefusalTest : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(RefusalTest, SaysWhatIsWrongWithItsStatus) {
  const TRefusalCase& c = GetParam();
  try {
    ParseOptions(c.Args, c.Environment);
    // Reached only when ParseOptions returns normally; without it, a command line wrongly accepted
    // would pass the test unnoticed.
    FAIL() << "accepted";
  } catch (const TProgramError& error) {
    EXPECT_EQ(error.ExitStatus(), c.Status);
    EXPECT_NE(std::string_view(error.what()).find(c.Says), std::string_view::npos) << error.what();
  }
}

// The status tells two kinds of refusal apart. An unknown option or a missing value is
// StatusUsage; a value that is present but is no window id is StatusFailure, whether it came from
// the option or the variable. In "BadVariable" --root does not rescue a bad variable: it is
// refused instead of falling back to the root window.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RefusalTest,
    ::testing::Values(
        TRefusalCase{"Unknown", {"--fast"}, nullptr, StatusUsage, "unknown option '--fast'"},
        TRefusalCase{"Bare", {"root"}, nullptr, StatusUsage, "unknown option 'root'"},
        TRefusalCase{"UsageFollows", {"-x"}, nullptr, StatusUsage, "usage: vimb"},
        TRefusalCase{"IdMissing", {"--window-id"}, nullptr, StatusUsage, "needs a value"},
        TRefusalCase{"DisplayMissing", {"--display"}, nullptr, StatusUsage, "needs a value"},
        TRefusalCase{"BadId",
                     {"--window-id", "12x"},
                     nullptr,
                     StatusFailure,
                     "--window-id is not a window id: '12x'"},
        TRefusalCase{"ZeroId", {"--window-id", "0"}, nullptr, StatusFailure, "not a window id"},
        TRefusalCase{"BadVariable",
                     {"--root"},
                     "window",
                     StatusFailure,
                     "XSCREENSAVER_WINDOW is not a window id: 'window'"}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace saver
