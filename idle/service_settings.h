#pragma once

#include <string>
#include <string_view>

#include "saver/options.h"
#include "settings/glyph_choice.h"

namespace idle {

// What vimb --idle runs by: the idle time before the saver shows, the
// digits it rains, and whether and how the session locks after it.
struct TServiceSettings {
  unsigned TimeoutSeconds = 300;
  settings::TGlyphChoice Glyphs = settings::TGlyphChoice::Bits;
  // How long the saver shows before the session locks; 0: never.
  unsigned LockSeconds = 0;
  // How it locks: this command through /bin/sh -c, which ends once the lock
  // is up (swaylock -f); empty: logind's LockSession.
  std::string LockCommand;
  friend bool operator==(const TServiceSettings&, const TServiceSettings&) = default;
};

// The configuration file: $XDG_CONFIG_HOME/vimb/vimb.conf, or
// ~/.config/vimb/vimb.conf when XDG_CONFIG_HOME is unset or empty (either
// argument may be null).
std::string ConfigPath(const char* xdgConfigHome, const char* home);

// The file's text read into settings: "key = value" lines, "#" starting a
// comment, blank lines skipped; keys the file leaves out keep their default.
// Throws TProgramError (status 2) naming `fileName`, the line number and
// what is wrong.
TServiceSettings ParseSettings(std::string_view text, const std::string& fileName);

// The file at `path` read and parsed; the defaults when there is no file.
// Throws TProgramError (status 2) when it cannot be read or a line is wrong.
TServiceSettings ReadSettingsFile(const std::string& path);

// The command line's choices over the file's.
TServiceSettings WithOptions(TServiceSettings settings, const saver::TOptions& options);

}  // namespace idle
