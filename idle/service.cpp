#include "idle/service.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "idle/bus_handles.h"
#include "idle/desktop_lock.h"
#include "idle/event_loop.h"
#include "idle/hold_offs.h"
#include "idle/lock_command.h"
#include "idle/mutter_idle.h"
#include "idle/saver_process.h"
#include "idle/service_lock.h"
#include "idle/service_log.h"
#include "idle/service_settings.h"
#include "idle/service_state.h"
#include "idle/sleep_delay.h"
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
  // Owned before the attach, so a connection that cannot join the loop is released on the early
  // return.
  unique_bus owned(bus);
  if (sd_bus_attach_event(bus, loop.Get(), SD_EVENT_PRIORITY_NORMAL) < 0) {
    return nullptr;
  }
  return owned;
}

std::string GlyphsName(settings::TGlyphChoice glyphs) {
  return glyphs == settings::TGlyphChoice::Integers ? "integers" : "bits";
}

// The saver hears of input the moment the idle source does, or a little
// later on a busy machine: input it heard this long before or after the
// idle source's report is that same input.
constexpr std::chrono::milliseconds SaverInputWindow{1000};

// How long a lock may take to come up before it counts as failed.
constexpr std::chrono::seconds LockWait{10};

class TService {
 public:
  TService(const saver::TOptions& options, std::string configPath)
      : FOptions(options),
        FConfigPath(std::move(configPath)),
        FSettings(WithOptions(ReadSettingsFile(FConfigPath), options)) {
    BlockSignals({SIGTERM, SIGINT, SIGHUP, SIGCHLD});
    // A locker that forks away from its command stays the service's child.
    AdoptOrphans();
    FSignals.push_back(FLoop.AddSignal(SIGTERM, [this] { Stop("SIGTERM"); }));
    FSignals.push_back(FLoop.AddSignal(SIGINT, [this] { Stop("SIGINT"); }));
    FSignals.push_back(FLoop.AddSignal(SIGHUP, [this] { Reload(); }));
    FSessionBus = OpenBus(FLoop, sd_bus_open_user);
    FSystemBus = OpenBus(FLoop, sd_bus_open_system);
    OpenIdleSource();
    FDesktopLock = std::make_unique<TDesktopLock>(
        FLoop, FSessionBus.get(), FSystemBus.get(),
        TDesktopLockReports{.Locked = [this](const std::string& what) { Locked(what); },
                            .Unlocked = [this](const std::string& what) { Unlocked(what); },
                            .LockAsked = [this](const std::string& what) { LockAsked(what); }});
    FHoldOffs = std::make_unique<THoldOffs>(
        THoldOffContext{FLoop, FSessionBus.get(), FSystemBus.get()}, [this] { HoldOffChanged(); },
        [this] { UserActivity(); });
    TakeLockSettings();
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

  bool SaverShowing() const { return FState.SaverShown() && !FState.SaverEnding(); }

  // Input again, says the idle source. Input that reached the saver is the
  // saver's to judge (more than 10 pixels, a key, a click); input that went
  // elsewhere (a locker or another program holds the input) ends it.
  void UserBack() {
    if (!SaverShowing() || FState.Locking()) {
      Log("input again");
      Apply(FState.OnUserBack());
      return;
    }
    if (FSaverInputAt && std::chrono::steady_clock::now() - *FSaverInputAt <= SaverInputWindow) {
      UserBackAtSaver();
      return;
    }
    FUserBackWait = FLoop.AddTimer(SaverInputWindow, [this] {
      FUserBackWait.reset();
      Log("input again: ending the saver");
      Apply(FState.OnUserBack());
    });
  }

  void SaverInput() {
    FSaverInputAt = std::chrono::steady_clock::now();
    if (FUserBackWait) {
      FUserBackWait.reset();
      UserBackAtSaver();
    }
  }

  void UserBackAtSaver() {
    Log("input again, at the saver: its own rules decide");
    Apply(FState.OnUserBackAtSaver());
  }

  void Locked(const std::string& what) {
    if (FState.Locking()) {
      Log(what + ": the lock is up" + (SaverShowing() ? ": ending the saver" : ""));
    } else if (SaverShowing()) {
      Log(what + ": the desktop locks or blanks: ending the saver");
    }
    LockSettled();
    Apply(FState.OnLocked());
    HoldOffChanged();
  }

  void Unlocked(const std::string& what) {
    Log(what + ": the desktop is unlocked");
    HoldOffChanged();
  }

  // logind asks the lockers that listen to it to lock: the saver lets go of
  // the input for them and stays until the lock is reported up.
  void LockAsked(const std::string& what) {
    if (SaverShowing()) {
      Log(what + ": handing the saver over to the locker");
      FSaver->HandOff();
    }
  }

  // The desktop reports itself locked, or the locker this service started
  // still runs: no saver over it or under it.
  bool LockedNow() const { return FDesktopLock->Locked() || (FLocker && FLocker->Running()); }

  // (The desktop's lock may report before the hold-offs are made.)
  bool AnyHoldsOff() const { return (FHoldOffs && FHoldOffs->AnyHoldsOff()) || LockedNow(); }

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
        case TAction::StartLockCount:
          FLockCount = FLoop.AddTimer(std::chrono::seconds(FSettings.LockSeconds), [this] {
            FLockCount.reset();
            Apply(FState.OnLockCountEnded());
          });
          break;
        case TAction::StopLockCount:
          FLockCount.reset();
          break;
        case TAction::Lock:
          Lock();
          break;
      }
    }
  }

  void ShowSaver() {
    try {
      FSaverInputAt.reset();
      FSaver = std::make_unique<TSaverProcess>(
          FLoop, FSettings.Glyphs, [this](const TProcessEnd& end) { SaverEnded(end); },
          [this] { SaverInput(); });
      Log("showing the saver (process " + std::to_string(FSaver->Pid()) + ")");
      FHoldOffs->SetActive(true);
    } catch (const saver::TProgramError& error) {
      Log(std::string(error.what()) + ": tried again after the next idle time");
      Apply(FState.OnSaverEnded());
    }
  }

  void SaverEnded(const TProcessEnd& end) {
    const bool asked = FState.SaverEnding();
    const TActions actions = FState.OnSaverEnded();
    FSaver.reset();
    if (FUserBackWait) {
      // The saver heard that input too, and ended on it.
      FUserBackWait.reset();
      Log("input again");
    }
    FHoldOffs->SetActive(false);
    Apply(actions);
    if (asked) {
      Log("the saver ended");
    } else if (end.Succeeded()) {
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
        std::to_string(settings.TimeoutSeconds) + " s, glyphs " + GlyphsName(settings.Glyphs) +
        ", lock " + std::to_string(settings.LockSeconds) + " s");
    const bool newTimeout = settings.TimeoutSeconds != FSettings.TimeoutSeconds;
    FSettings = settings;
    TakeLockSettings();
    if (newTimeout) {
      FSource->Restart(Timeout());
      Apply(FState.OnIdleSourceRestarted());
    }
  }

  // Whether and how the session locks after the saver; said once when it
  // cannot.
  void TakeLockSettings() {
    FState.SetLockAfterSaver(FSettings.LockSeconds > 0);
    if (FSettings.LockSeconds == 0) {
      FSleepDelay.reset();
      return;
    }
    if (!FSleepDelay) {
      FSleepDelay =
          std::make_unique<TSleepDelay>(FLoop, FSystemBus.get(), [this] { SleepComing(); });
    }
    if (FSettings.LockCommand.empty()) {
      if (const std::string why = FDesktopLock->WhyNoLockSession(); !why.empty()) {
        Log("lock is " + std::to_string(FSettings.LockSeconds) +
            " s, but the session cannot be locked: no lock_command, and logind's LockSession " +
            "cannot work (" + why + ")");
      }
    }
  }

  // Puts the lock up: the saver, if it shows, lets go of the input for the
  // locker and stays until the lock is up.
  void Lock() {
    if (LockedNow()) {
      Log("locking: the session is locked already");
      LockSettled();
      Apply(FState.OnLocked());
      return;
    }
    if (SaverShowing()) {
      FSaver->HandOff();
    }
    FLockWait = FLoop.AddTimer(LockWait, [this] {
      FLockWait.reset();
      LockFailed("no lock within " + std::to_string(LockWait.count()) + " s");
    });
    if (FSettings.LockCommand.empty()) {
      Log("locking the session through logind");
      FDesktopLock->LockSession(
          [this](const std::string& error) { LockFailed("logind's LockSession: " + error); });
      return;
    }
    Log("locking the session: " + FSettings.LockCommand);
    try {
      FLocker = std::make_unique<TLockCommand>(
          FLoop, FSettings.LockCommand,
          TLockCommand::TReports{.Done = [this](const TProcessEnd& end) { LockCommandDone(end); },
                                 .LockerGone = [this] { LockerGone(); }},
          [this] { return FSaver ? std::vector<pid_t>{FSaver->Pid()} : std::vector<pid_t>{}; });
    } catch (const saver::TProgramError& error) {
      LockFailed(error.what());
    }
  }

  // A lock that comes after its wait is still a lock: no saver over it.
  void LockCommandDone(const TProcessEnd& end) {
    if (end.Succeeded()) {
      Locked("lock_command ended with status 0");
    } else {
      LockFailed("lock_command failed (" + end.Text() + ")");
    }
  }

  void LockerGone() {
    Log("the locker has ended");
    HoldOffChanged();
  }

  // Said once; whatever shows stays: a failed lock never uncovers the desktop.
  void LockFailed(const std::string& why) {
    if (!FState.Locking()) {
      return;
    }
    Log("the session could not be locked: " + why +
        (SaverShowing() ? ": the saver stays until input" : ""));
    LockSettled();
    FState.OnLockFailed();
  }

  // The lock is up or has failed: the machine may sleep now.
  void LockSettled() {
    FLockWait.reset();
    if (FSleepDelay) {
      FSleepDelay->Release();
    }
  }

  // logind waits for the lock before the machine sleeps.
  void SleepComing() {
    if (LockedNow()) {
      FSleepDelay->Release();
      return;
    }
    Log("the system is about to sleep: locking first");
    Apply(FState.OnSleepComing());
    if (!FState.Locking()) {
      LockSettled();
    }
  }

  void Stop(const char* signal) {
    Log(std::string(signal) + ": ending" + (FState.SaverShown() ? " the saver and" : "") +
        " the service");
    // Only leaves the loop: a saver that shows is ended later, when the service object is
    // destroyed after Run returns.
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
  unique_event_source FLockCount;
  unique_event_source FLockWait;
  // The idle source's "input again", waiting to hear whether the saver saw it.
  unique_event_source FUserBackWait;
  std::optional<std::chrono::steady_clock::time_point> FSaverInputAt;
  // The locker this service started, while it or what it left runs.
  std::unique_ptr<TLockCommand> FLocker;
  // With lock set: logind waits for the lock before sleep.
  std::unique_ptr<TSleepDelay> FSleepDelay;
  // Goes first: the saver ends (and is waited for) before the connections close.
  std::unique_ptr<TSaverProcess> FSaver;
};

}  // namespace

int RunService(const saver::TOptions& options) {
  // Held by a local declared before the service, so it is given up only after the saver has ended
  // and the connections have closed.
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
