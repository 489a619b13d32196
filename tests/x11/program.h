#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace x11test {

// How a run of the program ended.
struct TEnd {
  bool Exited = false;  // false: killed by a signal
  int Code = 0;       // the exit status, or the signal
};

// The program under test (vimb), started with its arguments and environment
// changes; what it writes to stdout and stderr is kept.
class TProgram {
 public:
  // `environment`: NAME=VALUE to set, or NAME alone to remove.
  TProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment);
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  pid_t Pid() const { return FPid; }
  void Signal(int signal) const;
  // Its end, if it comes within `timeout`.
  std::optional<TEnd> WaitEnd(std::chrono::milliseconds timeout);
  bool Running();
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  pid_t FPid = -1;
  std::optional<TEnd> FEnd;
  std::string FOutPath;
  std::string FErrPath;
};

}  // namespace x11test
