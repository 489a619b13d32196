#include "x11/run_saver.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "raster/fontconfig_session.h"
#include "saver/ending_signals.h"
#include "saver/hand_off_signal.h"
#include "saver/program_error.h"
#include "x11/error_trap.h"
#include "x11/event_loop.h"
#include "x11/handles.h"
#include "x11/saver_selection.h"
#include "x11/saver_window.h"
#include "x11/target_window.h"

namespace x11 {

namespace {

// The display --display names, else the one DISPLAY names.
TDisplayHandle OpenDisplay(const std::string& option) {
  const char* name = option.empty() ? std::getenv("DISPLAY") : option.c_str();
  if (name == nullptr || *name == '\0') {
    throw saver::TProgramError("DISPLAY is not set", saver::StatusFailure);
  }
  TDisplayHandle display(XOpenDisplay(name));
  if (!display) {
    throw saver::TProgramError("cannot open the X display '" + std::string(name) + "'",
                               saver::StatusFailure);
  }
  return display;
}

}  // namespace

int RunSaver(const saver::TOptions& options, saver::TInputReport& report) {
  // Signals first: one that comes during set-up ends the run at once too,
  // and a hand-off then is not lost.
  saver::EndOnSignals();
  std::optional<saver::THandOffSignal> handOff;
  if (options.Target == saver::TTarget::Fullscreen) {
    handOff.emplace();
  }
  // Before the display: ends after it, when Xft has let go of every font.
  const raster::TFontconfigSession fontconfig;
  const TDisplayHandle display = OpenDisplay(options.DisplayName);
  TErrorTrap trap(display.get());
  std::optional<TSaverSelection> onlySaver;
  if (options.Target == saver::TTarget::Fullscreen) {
    // Started again while it shows (by the menu, then by an idle tool):
    // the saver that shows stays the only one.
    onlySaver.emplace(display.get());
    if (!onlySaver->Owned()) {
      return 0;
    }
  }
  const TTargetWindow window(display.get(), options, trap, report);
  // Holds the engine's fixed drop table: too big for the stack.
  const auto saver = std::make_unique<TSaverWindow>(display.get(), window.Target(), options.Glyphs,
                                                    options.ShowFrameRate);
  TEventLoop loop(display.get(), window, trap, handOff ? &*handOff : nullptr);
  loop.Run(*saver);
  return 0;
}

}  // namespace x11
