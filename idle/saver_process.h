#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "idle/event_loop.h"
#include "settings/glyph_choice.h"

namespace idle {

// How the saver's process ended.
struct TSaverEnd {
  bool Exited = false;  // by exit(), with Status; else by the signal in Status
  int Status = 0;
  std::string Text() const;
};

// The saver: this same program (/proc/self/exe) run as `vimb --fullscreen`
// with the chosen digits, in the service's environment, so it draws on the
// session the service watches. It dies with the service, even a killed one
// (PR_SET_PDEATHSIG). Going, the owner ends it and waits for it.
class TSaverProcess {
 public:
  // Throws TProgramError when no process can be started; a program that
  // cannot run ends with status 127.
  TSaverProcess(TEventLoop& loop, settings::TGlyphChoice glyphs,
                std::function<void(const TSaverEnd&)> ended);
  ~TSaverProcess();
  TSaverProcess(const TSaverProcess&) = delete;
  TSaverProcess& operator=(const TSaverProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // Asks it to end (SIGTERM); `ended` follows.
  void End();

 private:
  pid_t FPid = -1;
  bool FReaped = false;
  unique_event_source FWatch;
};

}  // namespace idle
