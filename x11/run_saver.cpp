#include "x11/run_saver.h"

#include <memory>

#include "saver/program_error.h"
#include "x11/error_trap.h"
#include "x11/event_loop.h"
#include "x11/handles.h"
#include "x11/saver_window.h"
#include "x11/signal_pipe.h"
#include "x11/target_window.h"

namespace x11 {

int RunSaver(const saver::TOptions& options) {
  // Signals first: one that comes during set-up still ends the run at once.
  const TSignalPipe signals;
  // Before the display: ends after it, when Xft has let go of every font.
  const TFontconfigSession fontconfig;
  const TDisplayHandle display(
      XOpenDisplay(options.DisplayName.empty() ? nullptr : options.DisplayName.c_str()));
  if (!display) {
    throw saver::TProgramError(
        "cannot open the X display '" +
            std::string(options.DisplayName.empty() ? XDisplayName(nullptr)
                                                    : options.DisplayName.c_str()) +
            "'",
        saver::StatusFailure);
  }
  TErrorTrap trap(display.get());
  const TTargetWindow window(display.get(), options, trap);
  // Holds the engine's fixed drop table: too big for the stack.
  const auto saver = std::make_unique<TSaverWindow>(display.get(), window.Target(), options.Glyphs);
  TEventLoop loop(display.get(), window, trap, signals);
  loop.Run(*saver);
  return 0;
}

}  // namespace x11
