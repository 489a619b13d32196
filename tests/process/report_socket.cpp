/*
 * Keeps one end of a connected pair of stream sockets and collects what comes from the other. The
 * own copy of that other end must be closed after the fork, or Await could not notice that the
 * child has ended.
 */
#include "report_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testprocess {

TReportSocket::TReportSocket() {
  int ends[2];
  // Close-on-exec both, but the saver's end for the one program it is for.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::runtime_error("socketpair failed");
  }
  FTestEnd = ends[0];
  FSaverEnd = ends[1];
  fcntl(FSaverEnd, F_SETFD, 0);
}

TReportSocket::~TReportSocket() {
  close(FTestEnd);
  SaverStarted();
}

void TReportSocket::SaverStarted() {
  // The destructor comes here too; -1 keeps a number since reused from being closed.
  if (FSaverEnd >= 0) {
    close(FSaverEnd);
    FSaverEnd = -1;
  }
}

std::string TReportSocket::Await(std::chrono::milliseconds timeout) {
  std::string bytes;
  pollfd readable{FTestEnd, POLLIN, 0};
  int wait = static_cast<int>(timeout.count());
  while (poll(&readable, 1, wait) > 0) {
    char buffer[64];
    const ssize_t got = recv(FTestEnd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got <= 0) {
      break;  // the saver has ended
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    wait = 0;
  }
  return bytes;
}

}  // namespace testprocess
