#include "wayland/run_saver.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "raster/fontconfig_session.h"
#include "saver/ending_signals.h"
#include "saver/hand_off_signal.h"
#include "saver/program_error.h"
#include "wayland/globals.h"
#include "wayland/instance_lock.h"
#include "wayland/saver_session.h"

namespace wayland {

bool WantsWayland(const saver::TOptions& options) {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return (options.Target == saver::TTarget::Fullscreen ||
          options.Target == saver::TTarget::OwnWindow) &&
         !options.ForceX11 && options.DisplayName.empty() && display != nullptr && *display != '\0';
}

std::optional<int> RunSaver(const saver::TOptions& options, saver::TInputReport& report) {
  // Signals first: one that comes during set-up ends the run at once too.
  saver::EndOnSignals();
  saver::IgnoreHandOff();
  // Before the fonts: ends after them.
  const raster::TFontconfigSession fontconfig;
  std::unique_ptr<TGlobals> globals;
  try {
    globals = std::make_unique<TGlobals>();
  } catch (const TNoCompositor&) {
    return std::nullopt;
  }
  std::optional<TInstanceLock> lock;
  if (options.Target == saver::TTarget::Fullscreen) {
    lock.emplace();
    if (!lock->Held()) {
      // Another saver already covers this compositor.
      return 0;
    }
  }
  TSaverSession saver(*globals, options, report);
  return saver.Run();
}

}  // namespace wayland
