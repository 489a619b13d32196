/*
 * Merges up to three lock sources into one locked state. Each source's change callback leads to
 * SourceChanged, which recomputes the state with Locked and reports only when the total flips.
 * Lock requests go the other way, to logind, and a request that cannot be made fails through the
 * event loop.
 */
#include "idle/desktop_lock.h"

#include <utility>

namespace idle {

namespace {

std::string Says(const char* source, bool locked) {
  return std::string(source) + (locked ? " active" : " inactive");
}

}  // namespace

TDesktopLock::TDesktopLock(TEventLoop& loop, sd_bus* sessionBus, sd_bus* systemBus,
                           TDesktopLockReports reports)
    : FLoop(loop), FReports(std::move(reports)) {
  if (sessionBus != nullptr) {
    constexpr const char* Gnome = "org.gnome.ScreenSaver";
    constexpr const char* Freedesktop = "org.freedesktop.ScreenSaver";
    FGnome.emplace(FLoop, sessionBus, Gnome, "/org/gnome/ScreenSaver",
                   [this] { SourceChanged(Says(Gnome, FGnome->Active())); });
    FFreedesktop.emplace(FLoop, sessionBus, Freedesktop, "/org/freedesktop/ScreenSaver",
                         [this] { SourceChanged(Says(Freedesktop, FFreedesktop->Active())); });
  }
  if (systemBus != nullptr) {
    FLogind.emplace(
        FLoop, systemBus,
        [this] {
          SourceChanged(std::string("logind's LockedHint ") +
                        (FLogind->LockedHint() ? "true" : "false"));
        },
        [this] {
          if (FReports.LockAsked) {
            FReports.LockAsked("logind's Lock");
          }
        });
  }
}

bool TDesktopLock::Locked() const {
  return (FGnome && FGnome->Active()) || (FFreedesktop && FFreedesktop->Active()) ||
         (FLogind && FLogind->LockedHint());
}

// With GNOME active, a LockedHint turning true reports nothing. If GNOME then goes inactive,
// Locked() is still true and nothing is reported; Unlocked comes once the hint turns false too.
void TDesktopLock::SourceChanged(const std::string& what) {
  const bool locked = Locked();
  if (locked == FLocked) {
    return;  // another source still says locked, or already did
  }
  // Stored before the report runs, so a report that leads back here compares against the new
  // state.
  FLocked = locked;
  const auto& report = locked ? FReports.Locked : FReports.Unlocked;
  if (report) {
    report(what);
  }
}

std::string TDesktopLock::WhyNoLockSession() const {
  if (!FLogind) {
    return "no system bus";
  }
  if (!FLogind->Known()) {
    return "logind knows no session of this service";
  }
  return {};
}

void TDesktopLock::LockSession(std::function<void(const std::string& error)> failed) {
  // The list entry is made first so that the timer's handler can capture the iterator to it; list
  // iterators stay valid while other refusals come and go. Destroying this object drops the
  // pending timers, and their failures go untold.
  if (const std::string why = WhyNoLockSession(); !why.empty()) {
    // Told from the loop, as a refusal from logind would be.
    const auto pending = FRefusals.emplace(FRefusals.end());
    *pending = FLoop.AddTimer(std::chrono::milliseconds(0),
                              [this, pending, why, failed = std::move(failed)] {
                                FRefusals.erase(pending);
                                failed(why);
                              });
    return;
  }
  FLogind->Lock(std::move(failed));
}

}  // namespace idle
