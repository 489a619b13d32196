#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/glyph_choice.h"

namespace saver {

// Where the Linux program draws.
enum class TTarget {
  OwnWindow,   // a window of its own, ended by q, Esc or its close button
  Root,        // the root window, or the virtual root where one is present
  WindowId,    // a window someone else made, named by its id
  Fullscreen,  // a window of its own over every monitor, ended as a screen saver ends
};

struct TOptions {
  TTarget Target = TTarget::OwnWindow;
  std::uint32_t WindowId = 0;  // with TTarget::WindowId
  settings::TGlyphChoice Glyphs = settings::TGlyphChoice::Bits;
  std::string DisplayName;     // empty: the DISPLAY environment variable
  bool ShowFrameRate = false;  // --fps: the frame rate and load in a corner
  bool ForceX11 = false;       // --x11: X11 even where a Wayland compositor runs
  bool Help = false;
  // --idle: the service that shows the saver after the session has been idle.
  bool Idle = false;
  std::optional<unsigned> IdleTimeout;  // --timeout SECONDS, with --idle
  std::optional<unsigned> LockDelay;    // --lock SECONDS, with --idle (0: never)
  bool GlyphsGiven = false;             // --bits or --integers on the command line
  // --input-report-fd FD, with --fullscreen: the socket vimb --idle gave the
  // saver it starts, to hear when input reaches the saver (-1: none).
  int InputReportFd = -1;
};

// The command line (without the program name) and the XSCREENSAVER_WINDOW
// environment variable (null when unset). XScreenSaver starts its programs
// with --root and names the window to draw in through that variable, so the
// variable names the window unless --window-id or --window says otherwise. Throws TProgramError:
// status 2 for an unknown or incomplete option, a bad timeout or an option
// --idle does not take, 1 for a malformed window id.
TOptions ParseOptions(const std::vector<std::string_view>& args, const char* screensaverWindow);

// The usage text, one option a line.
std::string_view Usage();

}  // namespace saver
