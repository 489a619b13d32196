// vimb --idle's settings: the configuration file, its errors, and the
// command line over it.
#include "idle/service_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "saver/program_error.h"

namespace idle {
namespace {

using settings::TGlyphChoice;

// Checks how the service's settings come together: ConfigPath finds the file, ReadSettingsFile
// reads it, ParseSettings turns its text into TServiceSettings, and WithOptions lays the command
// line over the result. Parsing is tested on literal text through tables, one for timeout and
// glyphs, one for locking and one for errors, whose messages are compared whole. Only the
// IdleSettingsFileTest cases touch the disk, each in a temporary folder of its own. Keys absent
// from the text keep their defaults, which the tables' short texts rely on.
TEST(IdleConfigPathTest, FollowsXdgConfigHomeElseHome) {
  EXPECT_EQ(ConfigPath("/x/conf", "/home/u"), "/x/conf/vimb/vimb.conf");
  EXPECT_EQ(ConfigPath("", "/home/u"), "/home/u/.config/vimb/vimb.conf");
  EXPECT_EQ(ConfigPath(nullptr, "/home/u"), "/home/u/.config/vimb/vimb.conf");
}

// A text that parses, with the two settings expected from it. A row states both values even when
// its text sets one or none, so the defaults of 300 seconds and Bits are checked along the way.
struct TGoodCase {
  const char* Name;
  const char* Text;
  unsigned Timeout;
  TGlyphChoice Glyphs;
};

class IdleSettingsTest : public ::testing::TestWithParam<TGoodCase> {};

TEST_P(IdleSettingsTest, ReadsKeysCommentsAndBlanks) {
  // The second argument is only the name that error messages show; no file is opened here.
  const TServiceSettings settings = ParseSettings(GetParam().Text, "vimb.conf");
  EXPECT_EQ(settings.TimeoutSeconds, GetParam().Timeout);
  EXPECT_EQ(settings.Glyphs, GetParam().Glyphs);
}

// The CrLf row fails if the carriage return is left on a value, since "integers\r" is no known
// word and "7\r" no whole number. NoSpaces also ends without a newline, so the last line must
// count even when unterminated. A key given twice is no error: "timeout = 7" followed by "timeout
// = 9" gives 9.
INSTANTIATE_TEST_SUITE_P(
    Files, IdleSettingsTest,
    ::testing::Values(
        TGoodCase{"Empty", "", 300, TGlyphChoice::Bits},
        TGoodCase{"Both", "timeout = 60\nglyphs = integers\n", 60, TGlyphChoice::Integers},
        TGoodCase{"NoSpaces", "timeout=5\nglyphs=bits", 5, TGlyphChoice::Bits},
        TGoodCase{"CommentsAndBlanks",
                  "# my saver\n\n   \t\ntimeout = 120   # two minutes\n#glyphs = integers\n", 120,
                  TGlyphChoice::Bits},
        TGoodCase{"CrLf", "timeout = 7\r\nglyphs = integers\r\n", 7, TGlyphChoice::Integers},
        TGoodCase{"LastWins", "timeout = 7\ntimeout = 9\n", 9, TGlyphChoice::Bits},
        TGoodCase{"Limits", "timeout = 1\n", 1, TGlyphChoice::Bits},
        TGoodCase{"ADay", "timeout = 86400\n", 86400, TGlyphChoice::Bits}),
    [](const auto& info) { return info.param.Name; });

// Like TGoodCase, but for the delay before locking and the command that locks. A LockSeconds of 0
// means never, and an empty LockCommand means that no command was given.
struct TLockCase {
  const char* Name;
  const char* Text;
  unsigned LockSeconds;
  const char* LockCommand;
};

class IdleLockSettingsTest : public ::testing::TestWithParam<TLockCase> {};

TEST_P(IdleLockSettingsTest, ReadsWhenAndHowToLock) {
  const TServiceSettings settings = ParseSettings(GetParam().Text, "vimb.conf");
  EXPECT_EQ(settings.LockSeconds, GetParam().LockSeconds);
  EXPECT_EQ(settings.LockCommand, GetParam().LockCommand);
}

// Delay and command are read independently: a command without a lock line is kept although
// LockSeconds stays 0. The command's inner spaces and dashes survive; only the blanks around it
// and the part from '#' on are dropped, so "  i3lock -c 000000   # black" becomes "i3lock -c
// 000000".
INSTANTIATE_TEST_SUITE_P(
    Files, IdleLockSettingsTest,
    ::testing::Values(
        TLockCase{"NeverByDefault", "timeout = 60\n", 0, ""},
        TLockCase{"Never", "lock = 0\n", 0, ""}, TLockCase{"ThroughLogind", "lock = 30\n", 30, ""},
        TLockCase{"ThroughACommand", "lock = 5\nlock_command = swaylock -f -c 3050a0\n", 5,
                  "swaylock -f -c 3050a0"},
        TLockCase{"CommandTrimmedAndCommentCut", "lock_command =   i3lock -c 000000   # black\n", 0,
                  "i3lock -c 000000"},
        TLockCase{"ADay", "lock = 86400\n", 86400, ""}),
    [](const auto& info) { return info.param.Name; });

// A text that must be refused. Since the message is compared in full, rewording an error or adding
// a key to the list it prints means changing these rows too.
struct TBadCase {
  const char* Name;
  const char* Text;
  const char* Says;  // the whole message
};

class IdleSettingsErrorTest : public ::testing::TestWithParam<TBadCase> {};

TEST_P(IdleSettingsErrorTest, NamesFileLineAndProblemWithStatus2) {
  try {
    // The path is never opened; it is passed so that it can be found again at the start of the
    // message.
    ParseSettings(GetParam().Text, "/home/u/.config/vimb/vimb.conf");
    FAIL() << "accepted";
  } catch (const saver::TProgramError& error) {
    EXPECT_EQ(error.ExitStatus(), saver::StatusUsage);
    EXPECT_STREQ(error.what(), GetParam().Says);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, IdleSettingsErrorTest,
    ::testing::Values(
        TBadCase{"NoEquals", "# fine\ntimeout 60\n",
                 "/home/u/.config/vimb/vimb.conf:2: expected 'key = value', not 'timeout 60'"},
        TBadCase{"UnknownKey", "delay = 5",
                 "/home/u/.config/vimb/vimb.conf:1: unknown key 'delay' (the keys are timeout, "
                 "glyphs, lock and lock_command)"},
        TBadCase{"KeyCase", "\n\nTimeout = 5",
                 "/home/u/.config/vimb/vimb.conf:3: unknown key 'Timeout' (the keys are timeout, "
                 "glyphs, lock and lock_command)"},
        TBadCase{"NoKey", "= 5", "/home/u/.config/vimb/vimb.conf:1: no key before '='"},
        TBadCase{"ZeroTimeout", "timeout = 0",
                 "/home/u/.config/vimb/vimb.conf:1: timeout takes whole seconds from 1 to 86400 "
                 "(a day), not '0'"},
        TBadCase{"EmptyTimeout", "glyphs = bits\ntimeout =",
                 "/home/u/.config/vimb/vimb.conf:2: timeout takes whole seconds from 1 to 86400 "
                 "(a day), not ''"},
        TBadCase{"Minutes", "timeout = 5m",
                 "/home/u/.config/vimb/vimb.conf:1: timeout takes whole seconds from 1 to 86400 "
                 "(a day), not '5m'"},
        TBadCase{"Fraction", "timeout = 1.5",
                 "/home/u/.config/vimb/vimb.conf:1: timeout takes whole seconds from 1 to 86400 "
                 "(a day), not '1.5'"},
        TBadCase{"Negative", "timeout = -5",
                 "/home/u/.config/vimb/vimb.conf:1: timeout takes whole seconds from 1 to 86400 "
                 "(a day), not '-5'"},
        TBadCase{"TooLong", "timeout = 86401",
                 "/home/u/.config/vimb/vimb.conf:1: timeout takes whole seconds from 1 to 86400 "
                 "(a day), not '86401'"},
        TBadCase{"Huge", "timeout = 99999999999999999999",
                 "/home/u/.config/vimb/vimb.conf:1: timeout takes whole seconds from 1 to 86400 "
                 "(a day), not '99999999999999999999'"},
        TBadCase{"Glyphs", "glyphs = digits",
                 "/home/u/.config/vimb/vimb.conf:1: glyphs is bits or integers, not 'digits'"},
        TBadCase{"GlyphsCase", "glyphs = Bits",
                 "/home/u/.config/vimb/vimb.conf:1: glyphs is bits or integers, not 'Bits'"},
        TBadCase{"LockFraction", "lock = 2.5",
                 "/home/u/.config/vimb/vimb.conf:1: lock takes whole seconds from 0 (never) to "
                 "86400 (a day), not '2.5'"},
        TBadCase{"LockTooLong", "lock = 86401",
                 "/home/u/.config/vimb/vimb.conf:1: lock takes whole seconds from 0 (never) to "
                 "86400 (a day), not '86401'"},
        TBadCase{"LockEmpty", "lock =",
                 "/home/u/.config/vimb/vimb.conf:1: lock takes whole seconds from 0 (never) to "
                 "86400 (a day), not ''"}),
    [](const auto& info) { return info.param.Name; });

// Gives each test a fresh folder, with a path in it for the settings file. The file itself is not
// created, so a test that needs one writes it first.
class IdleSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/vimb-settings-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    FFolder = folder;
  }
  void TearDown() override {
    // The order matters, because rmdir removes only empty folders: the contents go first. A test
    // makes at most one of the two entries, and failed removals are ignored, so this one clean-up
    // serves all of them.
    std::remove(Path().c_str());
    rmdir((FFolder + "/dir.conf").c_str());
    rmdir(FFolder.c_str());
  }
  std::string Path() const { return FFolder + "/vimb.conf"; }
  std::string FFolder;
};

// A missing file is a normal case and not an error, unlike one that is there but can't be read.
TEST_F(IdleSettingsFileTest, NoFileGivesTheDefaults) {
  EXPECT_EQ(ReadSettingsFile(Path()), TServiceSettings{});
}

TEST_F(IdleSettingsFileTest, ReadsTheFile) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read below.
  std::ofstream(Path()) << "glyphs = integers\ntimeout = 42\n";
  TServiceSettings expected;
  expected.TimeoutSeconds = 42;
  expected.Glyphs = TGlyphChoice::Integers;
  EXPECT_EQ(ReadSettingsFile(Path()), expected);
}

// The path exists, so this must not pass for the missing file that quietly gives the defaults.
TEST_F(IdleSettingsFileTest, AFolderIsAnUnreadableFile) {
  const std::string folder = FFolder + "/dir.conf";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  try {
    ReadSettingsFile(folder);
    FAIL() << "accepted";
  } catch (const saver::TProgramError& error) {
    EXPECT_EQ(error.ExitStatus(), saver::StatusUsage);
    // The error concerns the whole file, so there is no line number after the path, as there is in
    // parse errors.
    EXPECT_EQ(std::string(error.what()), folder + ": cannot read: Is a directory");
  }
}

// The options build up from step to step, and expected follows them one field at a time, so each
// comparison also shows that the other fields were left alone. LockCommand keeps the file's value
// throughout.
TEST(IdleWithOptionsTest, TheCommandLineWinsOnlyForWhatItGives) {
  const TServiceSettings file{.TimeoutSeconds = 42,
                              .Glyphs = TGlyphChoice::Integers,
                              .LockSeconds = 30,
                              .LockCommand = "swaylock -f"};
  saver::TOptions options;
  // Untouched options change nothing: the file's Integers and its 30 seconds both survive.
  EXPECT_EQ(WithOptions(file, options), file);
  options.IdleTimeout = 5;
  TServiceSettings expected = file;
  expected.TimeoutSeconds = 5;
  EXPECT_EQ(WithOptions(file, options), expected);
  options.Glyphs = TGlyphChoice::Bits;
  // Glyphs counts only with this flag set; without it the file's choice would stand.
  options.GlyphsGiven = true;
  expected.Glyphs = TGlyphChoice::Bits;
  EXPECT_EQ(WithOptions(file, options), expected);
  // 0 must replace the file's 30, so the merge has to ask whether a delay was given and not
  // whether it is nonzero.
  options.LockDelay = 0;
  expected.LockSeconds = 0;
  EXPECT_EQ(WithOptions(file, options), expected);
}

}  // namespace
}  // namespace idle
