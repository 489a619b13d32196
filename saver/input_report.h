#pragma once

#include <chrono>
#include <optional>

#include "saver/file_descriptor.h"

namespace saver {

// Tells vimb --idle, which started the saver, that input has reached the
// saver: one byte ('i') on the socket the service gave it, at most once per
// Interval, so a burst of motion is one byte. The service then knows the
// saver has seen the user's return and leaves its ending to the saver's own
// rules. Nothing the service does can hurt the saver: the byte is sent
// without waiting, and a full or closed socket is not an error.
class TInputReport {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds Interval{100};
  static constexpr char Byte = 'i';

  // Owns the socket (closed with the object); -1: reports nothing.
  explicit TInputReport(int fd) : FSocket(fd) {}

  // A key, a button, the wheel or a pointer movement came to the saver,
  // whether or not it ends the saver.
  void Reached();

 private:
  TFileDescriptor FSocket;
  std::optional<TClock::time_point> FLastSent;
};

}  // namespace saver
