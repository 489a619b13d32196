/*
 * Turns the ending signals into bytes on a pipe, so that the real work happens in the event loop
 * and not in a handler. The handler reaches the pipe through one global, so only one object may
 * exist at a time.
 */
#include "x11/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "saver/program_error.h"

namespace x11 {

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler's only state: where it writes.
volatile sig_atomic_t WriteEnd = -1;

void OnSignal(int) {
  // write may change errno under the code the signal interrupted.
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up: a lost byte loses nothing.
  [[maybe_unused]] const ssize_t written = write(WriteEnd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

TSignalPipe::TSignalPipe() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw saver::TProgramError(std::string("cannot make a pipe: ") + std::strerror(errno),
                               saver::StatusFailure);
  }
  FReadEnd = ends[0];
  // Set before the handlers are installed, so none runs with -1.
  WriteEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : EndingSignals) {
    sigaction(signal, &action, nullptr);
  }
}

TSignalPipe::~TSignalPipe() {
  // Handlers go first: a late signal must not write to a closed descriptor.
  for (const int signal : EndingSignals) {
    std::signal(signal, SIG_DFL);
  }
  close(FReadEnd);
  close(WriteEnd);
  WriteEnd = -1;
}

}  // namespace x11
