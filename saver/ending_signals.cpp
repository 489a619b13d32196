/*
 * Resets each ending signal to its default action before unblocking the set, so that one already
 * pending ends the process as soon as it is let through.
 */
#include "saver/ending_signals.h"

#include <csignal>

namespace saver {

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

void EndOnSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal : EndingSignals) {
    sigaction(signal, &action, nullptr);
    sigaddset(&blocked, signal);
  }
  sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
}

}  // namespace saver
