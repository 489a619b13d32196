#pragma once

#include <signal.h>

#include <string>

namespace idle {

// How a process the service started ended.
struct TProcessEnd {
  bool Exited = false;  // by exit(), with Status; else by the signal in Status
  int Status = 0;

  static TProcessEnd From(const siginfo_t& info);
  bool Succeeded() const { return Exited && Status == 0; }
  // "status 1", "signal SIGKILL", for the log.
  std::string Text() const;
};

}  // namespace idle
