/*
 * Finds, reads and parses the configuration file, then lays the command line over it.
 * ReadSettingsFile gathers the whole text before ParseSettings sees it, so a read that fails
 * midway yields no half-read settings. Parsing starts from the defaults of TServiceSettings and
 * changes just the keys the file names. A bad line ends it with a TProgramError that carries file
 * name and line number; on a reload the service catches that and keeps the settings in use.
 */
#include "idle/service_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "saver/idle_timeout.h"
#include "saver/program_error.h"

namespace idle {

namespace {

// Blanks include \r, so files with CRLF line ends parse the same. Text of blanks alone gives an
// empty view.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view Blanks = " \t\r\f\v";
  const auto first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

[[noreturn]] void ThrowBadLine(const std::string& fileName, int line, const std::string& problem) {
  throw saver::TProgramError(fileName + ":" + std::to_string(line) + ": " + problem,
                             saver::StatusUsage);
}

}  // namespace

// An empty XDG_CONFIG_HOME counts as unset.
std::string ConfigPath(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome != nullptr && *xdgConfigHome != '\0') {
    return std::string(xdgConfigHome) + "/vimb/vimb.conf";
  }
  return std::string(home != nullptr ? home : "") + "/.config/vimb/vimb.conf";
}

TServiceSettings ParseSettings(std::string_view text, const std::string& fileName) {
  TServiceSettings settings;
  int lineNumber = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // On a last line without a newline, end is npos and substr takes all that is left.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    // The comment is cut before the line is split, so no value, lock_command included, can contain
    // '#'.
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) {
      continue;
    }
    // Splits at the first '=' only: "lock_command = a --b=c" gives the value "a --b=c".
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      ThrowBadLine(fileName, lineNumber, "expected 'key = value', not '" + std::string(line) + "'");
    }
    const std::string key(Trimmed(line.substr(0, equals)));
    const std::string value(Trimmed(line.substr(equals + 1)));
    // A key given twice is no error: the later line wins.
    if (key == "timeout") {
      const auto seconds = saver::ParseIdleTimeout(value);
      if (!seconds) {
        ThrowBadLine(fileName, lineNumber,
                     "timeout " + std::string(saver::IdleTimeoutRule) + ", not '" + value + "'");
      }
      settings.TimeoutSeconds = *seconds;
    } else if (key == "glyphs") {
      if (value == "bits") {
        settings.Glyphs = settings::TGlyphChoice::Bits;
      } else if (value == "integers") {
        settings.Glyphs = settings::TGlyphChoice::Integers;
      } else {
        ThrowBadLine(fileName, lineNumber, "glyphs is bits or integers, not '" + value + "'");
      }
    } else if (key == "lock") {
      const auto seconds = saver::ParseLockDelay(value);
      if (!seconds) {
        ThrowBadLine(fileName, lineNumber,
                     "lock " + std::string(saver::LockDelayRule) + ", not '" + value + "'");
      }
      settings.LockSeconds = *seconds;
    } else if (key == "lock_command") {
      // Taken unchecked; an empty value makes the service lock through logind.
      settings.LockCommand = value;
    } else if (key.empty()) {
      ThrowBadLine(fileName, lineNumber, "no key before '='");
    } else {
      ThrowBadLine(
          fileName, lineNumber,
          "unknown key '" + key + "' (the keys are timeout, glyphs, lock and lock_command)");
    }
  }
  return settings;
}

TServiceSettings ReadSettingsFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // No file at all means the defaults; any other failure to open is an error.
  if (fd < 0 && errno == ENOENT) {
    return {};
  }
  const auto cannotRead = [&path]() {
    return saver::TProgramError(path + ": cannot read: " + std::strerror(errno),
                                saver::StatusUsage);
  };
  if (fd < 0) {
    throw cannotRead();
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      // Built before close(), which may overwrite the errno that the message reports.
      const auto error = cannotRead();
      close(fd);
      throw error;
    }
    if (n == 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return ParseSettings(text, path);
}

// An option given on the command line beats the file, also after a SIGHUP, since the service calls
// this on each reload.
TServiceSettings WithOptions(TServiceSettings settings, const saver::TOptions& options) {
  if (options.IdleTimeout) {
    settings.TimeoutSeconds = *options.IdleTimeout;
  }
  if (options.LockDelay) {
    settings.LockSeconds = *options.LockDelay;
  }
  if (options.GlyphsGiven) {
    settings.Glyphs = options.Glyphs;
  }
  return settings;
}

}  // namespace idle
