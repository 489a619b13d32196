/*
 * Holds a descriptor number, with -1 for none; moving passes the number on and leaves -1 behind,
 * so the destructors of both objects close it just once.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace saver {

// The one owner of a file descriptor: closed once, when the owner goes.
class TFileDescriptor {
 public:
  TFileDescriptor() = default;
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  ~TFileDescriptor() { Reset(); }
  TFileDescriptor(TFileDescriptor&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept {
    if (this != &other) {
      Reset(std::exchange(other.FFd, -1));
    }
    return *this;
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return FFd; }
  explicit operator bool() const { return FFd >= 0; }
  // Closes the held descriptor before taking `fd`, so `fd` must not be the one already held.
  void Reset(int fd = -1) {
    if (FFd >= 0) {
      close(FFd);
    }
    FFd = fd;
  }

 private:
  int FFd = -1;
};

}  // namespace saver
