/*
 * Turns the argument list into a TOptions in one pass from left to right, then checks the
 * combinations that depend on the whole line. Where options set the same field the later one wins,
 * while an unknown name or a bad value throws at once. XSCREENSAVER_WINDOW is consulted last and
 * not at all with --idle. Usage errors carry the usage text and status 2; a malformed window id
 * gives its message alone and status 1.
 */
#include "saver/options.h"

#include "saver/idle_timeout.h"
#include "saver/program_error.h"
#include "saver/window_id.h"

namespace saver {

namespace {

// XScreenSaver's programs take their options with one dash or two.
std::string_view OptionName(std::string_view arg) {
  // Two dashes are tested first: "--root" also starts with one dash and would come out as "-root".
  if (arg.starts_with("--")) {
    return arg.substr(2);
  }
  if (arg.starts_with("-")) {
    return arg.substr(1);
  }
  // An argument without a dash gives an empty name, which matches no option and so ends as
  // unknown.
  return {};
}

// `source` says where the text came from, so the message tells a bad option value from a bad
// variable.
std::uint32_t WindowIdOrThrow(std::string_view text, std::string_view source) {
  if (const auto id = ParseWindowId(text)) {
    return *id;
  }
  throw TProgramError(std::string(source) + " is not a window id: '" + std::string(text) + "'",
                      StatusFailure);
}

// A descriptor a parent passed down (not 0 to 2), or -1.
int InheritedFd(std::string_view text) {
  // Four digits at most keep the sum well within an int; the range test at the end then refuses 0
  // to 2 and 1024 upwards.
  if (text.empty() || text.size() > 4) {
    return -1;
  }
  int fd = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return -1;
    }
    fd = fd * 10 + (c - '0');
  }
  return fd >= 3 && fd < 1024 ? fd : -1;
}

// Never returns, so callers go on without an else branch.
[[noreturn]] void ThrowUsage(const std::string& problem) {
  throw TProgramError(problem + "\n" + std::string(Usage()), StatusUsage);
}

}  // namespace

std::string_view Usage() {
  return "usage: vimb [--root | --window-id ID | --window | --fullscreen]\n"
         "            [--bits | --integers] [--display NAME] [--x11] [--fps] [--help]\n"
         "       vimb --idle [--timeout SECONDS] [--lock SECONDS] [--bits | --integers]\n"
         "  --root          draw on the root window (or the virtual root)\n"
         "  --window-id ID  draw into window ID (decimal or 0x hexadecimal)\n"
         "  --window        draw in a window of its own (the default)\n"
         "  --fullscreen    cover every monitor; a key, a click or moving the pointer ends it\n"
         "  --bits          rain bits, 0 and 1 (the default)\n"
         "  --integers      rain decimal digits, 0 to 9\n"
         "  --display NAME  the X display to use instead of $DISPLAY\n"
         "  --x11           use X11 even where WAYLAND_DISPLAY names a compositor\n"
         "  --fps           show the frame rate and the CPU load, bottom left\n"
         "  --idle          show the saver (--fullscreen) whenever the session has been\n"
         "                  idle for the timeout, until ended; settings in\n"
         "                  $XDG_CONFIG_HOME/vimb/vimb.conf\n"
         "  --timeout SECONDS  with --idle: the idle time before the saver shows\n"
         "                  (default 300)\n"
         "  --lock SECONDS  with --idle: lock the session once the saver has shown that\n"
         "                  long (0, the default: never)\n"
         "  --help          show this text\n"
         "XSCREENSAVER_WINDOW, when set, names the window unless --window-id or --window\n"
         "says otherwise. Where WAYLAND_DISPLAY names a compositor, --fullscreen and the\n"
         "window of its own are drawn on Wayland.\n";
}

TOptions ParseOptions(const std::vector<std::string_view>& args, const char* screensaverWindow) {
  TOptions options;
  // Only --window-id, an explicit --window and --fullscreen keep the variable out.
  bool targetFixed = false;
  // The first option --idle does not go with, for its refusal.
  std::string_view notForIdle;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = OptionName(args[i]);
    // Options that take a value read it from the next argument.
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= args.size()) {
        ThrowUsage("option '" + std::string(args[i]) + "' needs a value");
      }
      // Moves `i` on to the value, so the loop does not read it as an option. The value is taken
      // even when it starts with a dash: "--display --fps" names the display "--fps".
      return args[++i];
    };
    // The glyph options and --help are left out of this list, so they may stand beside --idle.
    const bool drawingOption = name == "root" || name == "window" || name == "fullscreen" ||
                               name == "window-id" || name == "display" || name == "x11" ||
                               name == "fps" || name == "input-report-fd";
    if (drawingOption && notForIdle.empty()) {
      notForIdle = args[i];
    }
    if (name == "root") {
      options.Target = TTarget::Root;
      // Lets the variable in again after an earlier option shut it out, as in "--window --root".
      targetFixed = false;
    } else if (name == "window") {
      options.Target = TTarget::OwnWindow;
      targetFixed = true;
    } else if (name == "fullscreen") {
      options.Target = TTarget::Fullscreen;
      targetFixed = true;
    } else if (name == "window-id") {
      options.Target = TTarget::WindowId;
      options.WindowId = WindowIdOrThrow(value(), "--window-id");
      targetFixed = true;
    } else if (name == "integers") {
      options.Glyphs = settings::TGlyphChoice::Integers;
      options.GlyphsGiven = true;
    } else if (name == "bits") {
      options.Glyphs = settings::TGlyphChoice::Bits;
      options.GlyphsGiven = true;
    } else if (name == "idle") {
      options.Idle = true;
    } else if (name == "timeout") {
      // Kept in a variable because a second value() call would take the next argument, and the
      // message needs the text.
      const std::string_view text = value();
      options.IdleTimeout = ParseIdleTimeout(text);
      if (!options.IdleTimeout) {
        ThrowUsage("--timeout " + std::string(IdleTimeoutRule) + ", not '" + std::string(text) +
                   "'");
      }
    } else if (name == "lock") {
      const std::string_view text = value();
      options.LockDelay = ParseLockDelay(text);
      if (!options.LockDelay) {
        ThrowUsage("--lock " + std::string(LockDelayRule) + ", not '" + std::string(text) + "'");
      }
    } else if (name == "input-report-fd") {
      const std::string_view text = value();
      options.InputReportFd = InheritedFd(text);
      if (options.InputReportFd < 0) {
        ThrowUsage("--input-report-fd takes a file descriptor from 3 to 1023, not '" +
                   std::string(text) + "'");
      }
    } else if (name == "display") {
      options.DisplayName = value();
    } else if (name == "x11") {
      options.ForceX11 = true;
    } else if (name == "fps") {
      options.ShowFrameRate = true;
    } else if (name == "help" || name == "h") {
      options.Help = true;
    } else {
      ThrowUsage("unknown option '" + std::string(args[i]) + "'");
    }
  }
  // Checked after the loop, so "--fps --idle" and "--idle --fps" are refused alike.
  if (options.Idle) {
    if (!notForIdle.empty()) {
      ThrowUsage("--idle does not go with '" + std::string(notForIdle) + "'");
    }
    // Leaves before the checks below, which would refuse --timeout and --lock.
    return options;
  }
  if (options.IdleTimeout) {
    ThrowUsage("--timeout goes with --idle");
  }
  // Tests whether a delay was given, not its size: "--lock 0" without --idle is refused too.
  if (options.LockDelay) {
    ThrowUsage("--lock goes with --idle");
  }
  // Looks at the final target, so a --window after --fullscreen makes the descriptor an error.
  if (options.InputReportFd >= 0 && options.Target != TTarget::Fullscreen) {
    ThrowUsage("--input-report-fd goes with --fullscreen");
  }
  // An empty variable counts as unset. Otherwise it replaces the target left by --root or by the
  // default.
  if (!targetFixed && screensaverWindow != nullptr && *screensaverWindow != '\0') {
    options.Target = TTarget::WindowId;
    options.WindowId = WindowIdOrThrow(screensaverWindow, "XSCREENSAVER_WINDOW");
  }
  return options;
}

}  // namespace saver
