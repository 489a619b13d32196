// vimb --idle on the command line, and the lock that keeps one service per
// session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "idle/service_lock.h"
#include "saver/options.h"
#include "saver/program_error.h"

namespace saver {
namespace {

// Feeds argument lists to ParseOptions and checks either the TOptions that comes back or the
// TProgramError it throws, then checks the lock file paths that ServiceLockPath builds.
// ParseOptions gets XScreenSaver's window variable as its second argument, so the tests pass it
// directly and never touch the environment. Accepted command lines have tests of their own, while
// refused ones are rows of one table that IdleRefusalTest runs. No test shares state with another.
TEST(IdleOptionsTest, ReadsIdleTimeoutAndDigits) {
  const TOptions plain = ParseOptions({"--idle"}, nullptr);
  EXPECT_TRUE(plain.Idle);
  EXPECT_FALSE(plain.IdleTimeout);
  // Glyphs holds a value even when no option chose one, so this flag is what tells a choice from
  // the default.
  EXPECT_FALSE(plain.GlyphsGiven);

  const TOptions full = ParseOptions({"--idle", "--timeout", "90", "--integers"}, "0x21");
  EXPECT_TRUE(full.Idle);
  EXPECT_EQ(full.IdleTimeout, 90u);
  EXPECT_TRUE(full.GlyphsGiven);
  EXPECT_EQ(full.Glyphs, settings::TGlyphChoice::Integers);
  // XScreenSaver's variable names no window for the service.
  EXPECT_EQ(full.Target, TTarget::OwnWindow);

  // One dash works like two, and --timeout may come before --idle, so whether the two go together
  // can't be judged while --timeout is being read.
  EXPECT_EQ(ParseOptions({"-timeout", "1", "-idle"}, nullptr).IdleTimeout, 1u);
  EXPECT_FALSE(ParseOptions({"--fullscreen"}, nullptr).Idle);
}

TEST(IdleOptionsTest, ReadsTheLockDelay) {
  EXPECT_FALSE(ParseOptions({"--idle"}, nullptr).LockDelay);
  // A given 0 is a value in its own right, distinct from no --lock at all: it lets the command
  // line switch off a delay set in the file.
  EXPECT_EQ(ParseOptions({"--idle", "--lock", "0"}, nullptr).LockDelay, 0u);
  EXPECT_EQ(ParseOptions({"--lock", "30", "--idle"}, nullptr).LockDelay, 30u);
}

TEST(IdleOptionsTest, TheSaverOfTheServiceHearsItsSocket) {
  // -1 means no descriptor was given; 0 could not, being a valid descriptor number.
  EXPECT_EQ(ParseOptions({"--fullscreen"}, nullptr).InputReportFd, -1);
  const TOptions saver =
      ParseOptions({"--fullscreen", "--bits", "--input-report-fd", "3"}, nullptr);
  EXPECT_EQ(saver.Target, TTarget::Fullscreen);
  EXPECT_EQ(saver.InputReportFd, 3);
}

// One refused command line. Name becomes part of the test's name, so it must be unique in the
// table and hold only letters, digits and underscores.
struct TRefusal {
  const char* Name;
  // The views own no text; they stay valid because the rows are built from string literals.
  std::vector<std::string_view> Args;
  const char* Says;
};

class IdleRefusalTest : public ::testing::TestWithParam<TRefusal> {};

TEST_P(IdleRefusalTest, RefusedWithStatus2) {
  try {
    ParseOptions(GetParam().Args, nullptr);
    // Reached only when nothing was thrown; an exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "accepted";
  } catch (const TProgramError& error) {
    EXPECT_EQ(error.ExitStatus(), StatusUsage);
    // Says needs to be only a part of the message, so rows can name the telling words alone.
    EXPECT_NE(std::string_view(error.what()).find(GetParam().Says), std::string_view::npos)
        << error.what();
  }
}

// The rows sit just outside the limits: timeouts 0 and 86401 around 1 to 86400, and descriptor 2,
// the last of the standard streams, below the lowest accepted 3. Options that clash with --idle
// come both before and after it, and the message names --idle first either way.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, IdleRefusalTest,
    ::testing::Values(
        TRefusal{"Zero", {"--idle", "--timeout", "0"}, "--timeout takes whole seconds from 1"},
        TRefusal{"Word", {"--idle", "--timeout", "soon"}, "not 'soon'"},
        TRefusal{"Missing", {"--idle", "--timeout"}, "needs a value"},
        TRefusal{"TooLong", {"--idle", "--timeout", "86401"}, "not '86401'"},
        TRefusal{"WithoutIdle", {"--timeout", "5"}, "--timeout goes with --idle"},
        TRefusal{
            "WithFullscreen", {"--idle", "--fullscreen"}, "--idle does not go with '--fullscreen'"},
        TRefusal{"WithRoot", {"--root", "--idle"}, "--idle does not go with '--root'"},
        TRefusal{"WithDisplay", {"--idle", "--display", ":1"}, "does not go with '--display'"},
        TRefusal{"WithFps", {"--idle", "--fps"}, "--idle does not go with '--fps'"},
        TRefusal{"WithX11", {"--x11", "--idle"}, "--idle does not go with '--x11'"},
        TRefusal{"WithWindow", {"--idle", "--window"}, "--idle does not go with '--window'"},
        TRefusal{"WithWindowId",
                 {"--idle", "--window-id", "0x21"},
                 "--idle does not go with '--window-id'"},
        TRefusal{"WithInputReport",
                 {"--idle", "--input-report-fd", "3"},
                 "--idle does not go with '--input-report-fd'"},
        TRefusal{"LockFraction",
                 {"--idle", "--lock", "0.5"},
                 "--lock takes whole seconds from 0 (never) to 86400 (a day), not '0.5'"},
        TRefusal{"LockWithoutIdle", {"--fullscreen", "--lock", "5"}, "--lock goes with --idle"},
        TRefusal{"InputReportWithoutFullscreen",
                 {"--root", "--input-report-fd", "3"},
                 "--input-report-fd goes with --fullscreen"},
        TRefusal{"InputReportStandardFd",
                 {"--fullscreen", "--input-report-fd", "2"},
                 "--input-report-fd takes a file descriptor from 3 to 1023, not '2'"}),
    [](const auto& info) { return info.param.Name; });

TEST(IdleLockPathTest, OneServicePerCompositorOrDisplay) {
  using idle::ServiceLockPath;
  // With both a Wayland and an X display set, the Wayland one names the lock.
  EXPECT_EQ(ServiceLockPath("wayland-1", ":0", "/run/user/5", 5),
            "/run/user/5/wayland-1.vimb-idle.lock");
  // An absolute socket path is kept whole and only gets the suffix; the runtime folder plays no
  // part.
  EXPECT_EQ(ServiceLockPath("/tmp/w/sock", nullptr, "/run/user/5", 5),
            "/tmp/w/sock.vimb-idle.lock");
  // An empty Wayland name counts as unset. The screen number is cut, so ":0.1" gives "x11:0" and
  // all screens of a display share one service.
  EXPECT_EQ(ServiceLockPath("", ":0.1", "/run/user/5", 5), "/run/user/5/vimb-idle-x11:0.lock");
  EXPECT_EQ(ServiceLockPath(nullptr, ":0", "/run/user/5", 5),
            ServiceLockPath(nullptr, ":0.0", "/run/user/5", 5));
  EXPECT_NE(ServiceLockPath(nullptr, ":0", "/run/user/5", 5),
            ServiceLockPath(nullptr, ":1", "/run/user/5", 5));
  // Without a runtime folder the path falls back to one under /tmp that carries the last argument,
  // here 7. The host stays in the name, and only ".0" after the display number goes.
  EXPECT_EQ(ServiceLockPath(nullptr, "localhost:10.0", nullptr, 7),
            "/tmp/vimb-7/vimb-idle-x11localhost:10.lock");
}

}  // namespace
}  // namespace saver
