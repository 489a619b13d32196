/*
 * Holds up the machine's sleep through a file descriptor from logind, which waits as long as a
 * copy of it stays open. The constructor sets up two watches and asks for the first descriptor;
 * the answer arrives later through the event loop and lands in FInhibitor. Going to sleep runs the
 * callback, while waking or a new logind owner asks again.
 */
#include "idle/sleep_delay.h"

#include <fcntl.h>

#include <string>
#include <utility>

#include "idle/bus_calls.h"
#include "idle/logind_names.h"
#include "idle/service_log.h"

namespace idle {

namespace {}  // namespace

TSleepDelay::TSleepDelay(TEventLoop& loop, sd_bus* systemBus, std::function<void()> beforeSleep)
    : FLoop(loop), FBus(systemBus), FBeforeSleep(std::move(beforeSleep)) {
  if (FBus == nullptr) {
    Log("no system bus: the screen is not locked before the machine sleeps");
    return;
  }
  FSleepWatch =
      MatchSignal(FLoop, FBus, logind::Service, logind::ManagerPath, logind::ManagerInterface,
                  "PrepareForSleep", [this](sd_bus_message* signal) {
                    // sd-bus stores a "b" value as an int, so a C++ bool here would be overrun.
                    int sleeping = 0;
                    if (sd_bus_message_read(signal, "b", &sleeping) < 0) {
                      return;
                    }
                    if (sleeping != 0) {
                      FBeforeSleep();
                    } else if (!FInhibitor) {
                      // A delay that was never released still covers the next sleep.
                      Take();  // for the next sleep
                    }
                  });
  // A lock taken from a logind that left is worth nothing.
  FOwnerWatch = FollowOwner(FLoop, FBus, logind::Service, [this](const std::string& owner) {
    // Dropped first, so that a late answer to the old question cannot fill FInhibitor.
    FTaking.reset();
    FInhibitor.Reset();
    if (!owner.empty()) {
      Take();
    }
  });
  Take();
}

void TSleepDelay::Take() {
  const unique_bus_message call = NewMethodCall(FBus, logind::Service, logind::ManagerPath,
                                                logind::ManagerInterface, "Inhibit");
  // In order: what, who, why and mode; "delay" only postpones sleep, where "block" would forbid
  // it.
  ThrowOnBusError(sd_bus_message_append(call.get(), "ssss", "sleep", "Vimb",
                                        "locking the screen before sleep", "delay"),
                  "cannot ask logind for a sleep delay");
  FTaking = CallAsync(FLoop, FBus, call.get(), [this](sd_bus_message* reply) {
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    int fd = -1;
    // The copy is numbered 3 or higher, clear of the standard streams, and closes on exec, so no
    // started program keeps sleep waiting.
    if (error == nullptr && sd_bus_message_read(reply, "h", &fd) >= 0) {
      // The reply's descriptor closes with the reply: keep a copy.
      FInhibitor = saver::TFileDescriptor(fcntl(fd, F_DUPFD_CLOEXEC, 3));
    } else if (!FRefusalTold) {
      // Logged once, though each resume or logind restart may ask again.
      FRefusalTold = true;
      Log(std::string("logind gives no sleep delay (") +
          (error == nullptr            ? "no file descriptor in its answer"
           : error->message != nullptr ? error->message
                                       : error->name) +
          "): the screen may not be locked before the machine sleeps");
    }
    FTaking.reset();
  });
}

}  // namespace idle
