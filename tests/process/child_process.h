#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace testprocess {

// How a child process ended.
struct TEnd {
  bool Exited = false;  // false: killed by a signal
  int Code = 0;         // the exit status, or the signal
};

// A program the tests start: forked, its standard input /dev/null, what it
// writes to stdout and stderr kept in LOG.out and LOG.err (removed with it).
// Killed (SIGKILL) when it outlives its owner.
class TChildProcess {
 public:
  // `exec` runs in the child with the output already redirected; it must
  // exec the program (or _exit).
  TChildProcess(const std::function<void()>& exec, const std::string& logPrefix);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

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

}  // namespace testprocess
