#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "idle/event_loop.h"
#include "idle/process_end.h"
#include "saver/file_descriptor.h"
#include "settings/glyph_choice.h"

namespace idle {

// The saver: this same program (/proc/self/exe) run as `vimb --fullscreen`
// with the chosen digits, in the service's environment, so it draws on the
// session the service watches. It dies with the service, even a killed one
// (PR_SET_PDEATHSIG). Going, the owner ends it and waits for it.
//
// It tells, through a socket of its own (--input-report-fd), each time input
// reaches it: the idle source sees all input, the saver only what reaches
// it, and only that is the saver's to judge.
class TSaverProcess {
 public:
  // Throws TProgramError when no process can be started; a program that
  // cannot run ends with status 127. `inputReached` is called when the
  // saver says input reached it.
  TSaverProcess(TEventLoop& loop, settings::TGlyphChoice glyphs,
                std::function<void(const TProcessEnd&)> ended, std::function<void()> inputReached);
  ~TSaverProcess();
  TSaverProcess(const TSaverProcess&) = delete;
  TSaverProcess& operator=(const TSaverProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // Asks it to end (SIGTERM); `ended` follows.
  void End();
  // A locker is about to start: the saver lets go of the keyboard and the
  // pointer and stays on screen until it is ended (SIGUSR1).
  void HandOff();

 private:
  pid_t FPid = -1;
  bool FReaped = false;
  saver::TFileDescriptor FReports;
  unique_event_source FReportWatch;
  unique_event_source FWatch;
};

}  // namespace idle
