#pragma once

namespace x11 {

// SIGTERM, SIGINT and SIGHUP, turned into a readable pipe: the handler only
// writes a byte, and the event loop wakes on the read end.
class TSignalPipe {
 public:
  TSignalPipe();
  ~TSignalPipe();
  TSignalPipe(const TSignalPipe&) = delete;
  TSignalPipe& operator=(const TSignalPipe&) = delete;

  int ReadEnd() const { return FReadEnd; }

 private:
  int FReadEnd = -1;
};

}  // namespace x11
