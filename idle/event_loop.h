#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>

#include "idle/bus_handles.h"

namespace idle {

// The service's one loop (sd-event): file descriptors, timers, signals and
// child processes call back into C++ here. An exception thrown by a callback
// ends the loop, and Run() throws it on, so errors reach the one place that
// reports them.
class TEventLoop {
 public:
  TEventLoop();
  TEventLoop(const TEventLoop&) = delete;
  TEventLoop& operator=(const TEventLoop&) = delete;

  sd_event* Get() const { return FEvent.get(); }

  // `ready` gets the epoll events that came; `prepare`, when given, runs
  // each time before the loop waits (to flush what a connection buffered).
  unique_event_source AddIo(int fd, std::uint32_t events,
                            std::function<void(std::uint32_t events)> ready,
                            std::function<void()> prepare = {});
  // Once, `delay` from now (CLOCK_MONOTONIC).
  unique_event_source AddTimer(std::chrono::milliseconds delay, std::function<void()> due);
  // The signal must be blocked first (BlockSignals).
  unique_event_source AddSignal(int signal, std::function<void()> came);
  // `ended` gets the child's end (si_code CLD_EXITED with si_status, or the
  // signal that ended it); the child is reaped.
  unique_event_source AddChild(pid_t pid, std::function<void(const siginfo_t&)> ended);

  // Runs until Exit() or a callback throws.
  int Run();
  void Exit(int status);
  // Runs `work`; what it throws ends the loop (for callbacks from C code).
  void Guard(const std::function<void()>& work);

 private:
  unique_event FEvent;
  std::exception_ptr FError;
};

// Blocks the signals the loop handles, in this thread and in what it starts
// (a child unblocks them before it runs anything).
void BlockSignals(std::initializer_list<int> signals);

}  // namespace idle
