// The Linux program: the rain on a Wayland compositor or an X display, run
// alone, by XScreenSaver, or by its own idle service (vimb --idle).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "idle/service.h"
#include "saver/input_report.h"
#include "saver/options.h"
#include "saver/program_error.h"
#include "wayland/run_saver.h"
#include "x11/failure_report.h"
#include "x11/run_saver.h"

namespace {

int Run(const saver::TOptions& options) {
  if (options.Idle) {
    return idle::RunService(options);
  }
  // One owner of the socket vimb --idle gave, whichever front end runs.
  saver::TInputReport report(options.InputReportFd);
  if (wayland::WantsWayland(options)) {
    if (const auto status = wayland::RunSaver(options, report)) {
      return *status;
    }
    // No compositor there: the X11 program, where there is an X display.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      throw saver::TProgramError(std::string("no Wayland compositor at '") +
                                     std::getenv("WAYLAND_DISPLAY") + "' and DISPLAY is not set",
                                 saver::StatusFailure);
    }
  }
  return x11::RunSaver(options, report);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const saver::TOptions options = saver::ParseOptions(args, std::getenv("XSCREENSAVER_WINDOW"));
    if (options.Help) {
      std::fputs(saver::Usage().data(), stdout);
      return 0;
    }
    return Run(options);
  } catch (const saver::TProgramError& error) {
    x11::ReportFailure(error.what());
    return error.ExitStatus();
  } catch (const std::exception& error) {
    x11::ReportFailure(error.what());
    return saver::StatusFailure;
  }
}
