#include "idle/service.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "idle/bus_handles.h"
#include "idle/desktop_lock.h"
#include "idle/event_loop.h"
#include "idle/hold_offs.h"
#include "idle/mutter_idle.h"
#include "idle/saver_process.h"
#include "idle/service_lock.h"
#include "idle/service_log.h"
#include "idle/service_settings.h"
#include "idle/service_state.h"
#include "idle/wayland_idle.h"
#include "idle/x11_idle.h"
#include "saver/program_error.h"

namespace idle {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A bus connection attached to the loop, or null where there is no such bus.
unique_bus OpenBus(TEventLoop& loop, int (*open)(sd_bus**)) {
  sd_bus* bus = nullptr;
  if (open(&bus) < 0) {
    return nullptr;
  }
  unique_bus owned(bus);
  if (sd_bus_attach_event(bus, loop.Get(), SD_EVENT_PRIORITY_NORMAL) < 0) {
    return nullptr;
  }
  return owned;
}

std::string GlyphsName(settings::TGlyphChoice glyphs) {
  return glyphs == settings::TGlyphChoice::Integers ? "integers" : "bits";
}

class TService {
 public:
  TService(const saver::TOptions& options, std::string configPath)
      : FOptions(options),
        FConfigPath(std::move(configPath)),
        FSettings(WithOptions(ReadSettingsFile(FConfigPath), options)) {
    BlockSignals({SIGTERM, SIGINT, SIGHUP, SIGCHLD});
    FSignals.push_back(FLoop.AddSignal(SIGTERM, [this] { Stop("SIGTERM"); }));
    FSignals.push_back(FLoop.AddSignal(SIGINT, [this] { Stop("SIGINT"); }));
    FSignals.push_back(FLoop.AddSignal(SIGHUP, [this] { Reload(); }));
    FSessionBus = OpenBus(FLoop, sd_bus_open_user);
    FSystemBus = OpenBus(FLoop, sd_bus_open_system);
    OpenIdleSource();
    // logind's Lock request ends the saver as the lock itself does: the
    // lockers that follow logind are about to come.
    const auto locked = [this](const std::string& what) { Locked(what); };
    FDesktopLock = std::make_unique<TDesktopLock>(FLoop, FSessionBus.get(), FSystemBus.get(),
                                                  TDesktopLockReports{locked, {}, locked});
    FHoldOffs = std::make_unique<THoldOffs>(
        THoldOffContext{FLoop, FSessionBus.get(), FSystemBus.get()}, [this] { HoldOffChanged(); },
        [this] { UserActivity(); });
    HoldOffChanged();
  }

  int Run() {
    Log("watching the session's idle time through " + FSource->Name() + ": the saver shows after " +
        std::to_string(FSettings.TimeoutSeconds) + " s without input");
    return FLoop.Run();
  }

 private:
  std::chrono::seconds Timeout() const { return std::chrono::seconds(FSettings.TimeoutSeconds); }

  // The first the session offers: Wayland's protocols, mutter's monitor,
  // the X server's extension (never XWayland's, which sees only X clients'
  // input).
  void OpenIdleSource() {
    const TIdleReports reports{[this] { Idle(); }, [this] { UserBack(); }};
    const bool wayland = Set("WAYLAND_DISPLAY");
    if (wayland) {
      FSource = OpenWaylandIdle(FLoop, Timeout(), reports);
    }
    if (!FSource) {
      FSource = OpenMutterIdle(FLoop, FSessionBus.get(), Timeout(), reports);
    }
    if (!FSource && !wayland) {
      FSource = OpenX11Idle(FLoop, Timeout(), reports);
    }
    if (!FSource) {
      throw saver::TProgramError(
          wayland ? "no idle source: the Wayland compositor offers neither ext_idle_notifier_v1 "
                    "nor org_kde_kwin_idle, and org.gnome.Mutter.IdleMonitor is not on the "
                    "session bus"
                  : "no idle source: org.gnome.Mutter.IdleMonitor is not on the session bus and "
                    "there is no X display with the MIT-SCREEN-SAVER extension",
          saver::StatusFailure);
    }
  }

  void Idle() {
    Log("no input for " + std::to_string(FSettings.TimeoutSeconds) + " s");
    if (AnyHoldsOff()) {
      Log("held off: the saver does not show");
    }
    Apply(FState.OnIdle());
  }

  void UserBack() {
    Log(FState.SaverShown() && !FState.SaverEnding() ? "input again: ending the saver"
                                                     : "input again");
    Apply(FState.OnUserBack());
  }

  void Locked(const std::string& what) {
    if (FState.SaverShown() && !FState.SaverEnding()) {
      Log(what + ": the desktop locks or blanks: ending the saver");
    }
    Apply(FState.OnLocked());
  }

  bool AnyHoldsOff() const { return FHoldOffs->AnyHoldsOff(); }

  // A program says the user is there (SimulateUserActivity).
  void UserActivity() {
    Log("a program says the user is there: the idle count starts again");
    Apply(FState.OnUserActivity());
  }

  void HoldOffChanged() { Apply(FState.OnHoldOff(AnyHoldsOff())); }

  void Apply(const TActions& actions) {
    for (const TAction action : actions) {
      switch (action) {
        case TAction::ShowSaver:
          ShowSaver();
          break;
        case TAction::EndSaver:
          FSaver->End();
          break;
        case TAction::StartIdleCount:
          Log("counting again: the saver shows after " + std::to_string(FSettings.TimeoutSeconds) +
              " s more without input");
          FIdleCount = FLoop.AddTimer(Timeout(), [this] {
            FIdleCount.reset();
            Apply(FState.OnIdleCountEnded());
          });
          break;
        case TAction::StopIdleCount:
          FIdleCount.reset();
          break;
      }
    }
  }

  void ShowSaver() {
    try {
      FSaver = std::make_unique<TSaverProcess>(FLoop, FSettings.Glyphs,
                                               [this](const TSaverEnd& end) { SaverEnded(end); });
      Log("showing the saver (process " + std::to_string(FSaver->Pid()) + ")");
      FHoldOffs->SetActive(true);
    } catch (const saver::TProgramError& error) {
      Log(std::string(error.what()) + ": tried again after the next idle time");
      FState.OnSaverEnded();
    }
  }

  void SaverEnded(const TSaverEnd& end) {
    const bool asked = FState.SaverEnding();
    FState.OnSaverEnded();
    FSaver.reset();
    FHoldOffs->SetActive(false);
    if (asked) {
      Log("the saver ended");
    } else if (end.Exited && end.Status == 0) {
      Log("the saver ended by itself (input)");
    } else {
      Log("the saver failed (" + end.Text() + "): tried again after the next idle time");
    }
  }

  void Reload() {
    TServiceSettings settings;
    try {
      settings = WithOptions(ReadSettingsFile(FConfigPath), FOptions);
    } catch (const saver::TProgramError& error) {
      Log(std::string(error.what()) + " (SIGHUP: the settings in use stay)");
      return;
    }
    Log("SIGHUP: read " + FConfigPath + " again: timeout " +
        std::to_string(settings.TimeoutSeconds) + " s, glyphs " + GlyphsName(settings.Glyphs));
    const bool newTimeout = settings.TimeoutSeconds != FSettings.TimeoutSeconds;
    FSettings = settings;
    if (newTimeout) {
      FSource->Restart(Timeout());
      Apply(FState.OnIdleSourceRestarted());
    }
  }

  void Stop(const char* signal) {
    Log(std::string(signal) + ": ending" + (FState.SaverShown() ? " the saver and" : "") +
        " the service");
    FLoop.Exit(0);
  }

  saver::TOptions FOptions;
  std::string FConfigPath;
  TServiceSettings FSettings;
  // Declared before what attaches to it, so it goes last.
  TEventLoop FLoop;
  std::vector<unique_event_source> FSignals;
  unique_bus FSessionBus;
  unique_bus FSystemBus;
  std::unique_ptr<IIdleSource> FSource;
  std::unique_ptr<TDesktopLock> FDesktopLock;
  std::unique_ptr<THoldOffs> FHoldOffs;
  TServiceState FState;
  unique_event_source FIdleCount;
  // Goes first: the saver ends (and is waited for) before the connections close.
  std::unique_ptr<TSaverProcess> FSaver;
};

}  // namespace

int RunService(const saver::TOptions& options) {
  const TServiceLock lock(ServiceLockPath(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                                          std::getenv("XDG_RUNTIME_DIR"), getuid()));
  if (!lock.Held()) {
    std::fputs("vimb: vimb --idle already runs in this session\n", stderr);
    return 0;
  }
  TService service(options, ConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  return service.Run();
}

}  // namespace idle
