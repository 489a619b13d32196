#include "saver/input_report.h"

#include <sys/socket.h>
#include <unistd.h>

namespace saver {

TInputReport::TInputReport(int fd) : FFd(fd) {}

TInputReport::~TInputReport() {
  if (FFd >= 0) {
    close(FFd);
  }
}

void TInputReport::Reached() {
  if (FFd < 0) {
    return;
  }
  const TClock::time_point now = TClock::now();
  if (FLastSent && now - *FLastSent < Interval) {
    return;
  }
  FLastSent = now;
  // MSG_NOSIGNAL: a service that has gone must not end the saver by SIGPIPE.
  const char byte = Byte;
  [[maybe_unused]] const ssize_t sent = send(FFd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace saver
