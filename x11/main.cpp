// The Linux program: the rain on an X window, run alone or by XScreenSaver.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

#include "saver/options.h"
#include "saver/program_error.h"
#include "x11/failure_report.h"
#include "x11/run_saver.h"

// Help is answered before RunSaver, so it needs no display. TProgramError is caught first because
// it carries its own exit status; other standard exceptions end with StatusFailure. Without
// XSCREENSAVER_WINDOW in the environment, ParseOptions gets a null pointer.
int main(int argc, char** argv) {
  try {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const saver::TOptions options = saver::ParseOptions(args, std::getenv("XSCREENSAVER_WINDOW"));
    if (options.Help) {
      std::fputs(saver::Usage().data(), stdout);
      return 0;
    }
    return x11::RunSaver(options);
  } catch (const saver::TProgramError& error) {
    x11::ReportFailure(error.what());
    return error.ExitStatus();
  } catch (const std::exception& error) {
    x11::ReportFailure(error.what());
    return saver::StatusFailure;
  }
}
