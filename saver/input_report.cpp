#include "saver/input_report.h"

#include <sys/socket.h>

namespace saver {

void TInputReport::Reached() {
  if (!FSocket) {
    return;
  }
  const TClock::time_point now = TClock::now();
  if (FLastSent && now - *FLastSent < Interval) {
    return;
  }
  FLastSent = now;
  // MSG_NOSIGNAL: a service that has gone must not end the saver by SIGPIPE.
  const char byte = Byte;
  [[maybe_unused]] const ssize_t sent = send(FSocket.Get(), &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace saver
