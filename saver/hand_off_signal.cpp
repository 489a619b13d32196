#include "saver/hand_off_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "saver/program_error.h"

namespace saver {

namespace {

volatile sig_atomic_t HandOffPipe = -1;

void MarkHandOff(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(HandOffPipe, &byte, 1);
  errno = saved;
}

void SetAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call returns with EINTR and the loop looks.
  sigaction(SIGUSR1, &action, nullptr);
}

}  // namespace

THandOffSignal::THandOffSignal() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw TProgramError("cannot make a pipe for SIGUSR1", StatusFailure);
  }
  FRead.Reset(ends[0]);
  FWrite.Reset(ends[1]);
  HandOffPipe = FWrite.Get();
  SetAction(MarkHandOff);
  // vimb --idle starts the saver with it blocked, so that one sent early
  // waits for this handler.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGUSR1);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

THandOffSignal::~THandOffSignal() {
  SetAction(SIG_IGN);
  HandOffPipe = -1;
}

bool THandOffSignal::Take() {
  bool came = false;
  char bytes[16];
  while (read(FRead.Get(), bytes, sizeof bytes) > 0) {
    came = true;
  }
  return came;
}

void IgnoreHandOff() {
  SetAction(SIG_IGN);
}

}  // namespace saver
