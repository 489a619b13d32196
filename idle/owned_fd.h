#pragma once

#include <unistd.h>

#include <utility>

namespace idle {

// One open file descriptor, closed when its owner goes or lets it go.
class TOwnedFd {
 public:
  TOwnedFd() = default;
  explicit TOwnedFd(int fd) : FFd(fd) {}
  TOwnedFd(TOwnedFd&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  TOwnedFd& operator=(TOwnedFd&& other) noexcept {
    if (this != &other) {
      Close();
      FFd = std::exchange(other.FFd, -1);
    }
    return *this;
  }
  TOwnedFd(const TOwnedFd&) = delete;
  TOwnedFd& operator=(const TOwnedFd&) = delete;
  ~TOwnedFd() { Close(); }

  int Get() const { return FFd; }
  bool Open() const { return FFd >= 0; }
  void Close() {
    if (FFd >= 0) {
      ::close(std::exchange(FFd, -1));
    }
  }

 private:
  int FFd = -1;
};

}  // namespace idle
