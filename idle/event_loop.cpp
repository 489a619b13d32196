/*
 * Wraps sd-event so that its sources run C++ functions. The Add methods register a plain C
 * handler, then pass the functions to Owned, which stores them with the loop as the source's
 * userdata. When an event comes, the handler copies that block out with From and runs the function
 * inside Guard, so no exception crosses sd-event's C frames. Guard keeps the exception in FError
 * and asks the loop to exit, and Run throws it again once sd_event_loop has returned.
 */
#include "idle/event_loop.h"

#include <sys/wait.h>
#include <time.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace idle {

namespace {

// sd-event returns a negative errno value and does not report through errno, hence the sign
// change: -22 gives the text for EINVAL.
void ThrowOnError(int result, const char* what) {
  if (result < 0) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(-result));
  }
}

// What an event source calls, and the loop it reports errors to; owned by
// the source (freed by its destroy callback).
template <typename TFunctions>
struct TCallback {
  TEventLoop* Loop;
  TFunctions Functions;
};

template <typename TFunctions>
unique_event_source Owned(sd_event_source* source, TEventLoop* loop, TFunctions functions) {
  // Taken over before the allocation below, so the source is released if that throws.
  unique_event_source owned(source);
  auto callback =
      std::make_unique<TCallback<TFunctions>>(TCallback<TFunctions>{loop, std::move(functions)});
  // Ownership of the block passes to the source here; the destroy callback set next restores the
  // type that void* loses and deletes it.
  sd_event_source_set_userdata(source, callback.release());
  sd_event_source_set_destroy_callback(source, [](void* p) {
    const std::unique_ptr<TCallback<TFunctions>> gone(static_cast<TCallback<TFunctions>*>(p));
  });
  return owned;
}

// A copy of the callback to run: a callback may free its own source (the
// saver's end lets go of the saver's process and its watch).
template <typename TFunctions>
TCallback<TFunctions> From(void* p) {
  // Captures are copied too, so what a callback changes in its own by-value captures is gone at
  // the next event; lasting state has to live outside it.
  return *static_cast<TCallback<TFunctions>*>(p);
}

struct TIoFunctions {
  std::function<void(std::uint32_t)> Ready;
  std::function<void()> Prepare;
};

std::uint64_t MonotonicMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole microseconds, the rest cut off: 2 s and 500000900 ns give 2500000.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace

TEventLoop::TEventLoop() {
  sd_event* event = nullptr;
  ThrowOnError(sd_event_new(&event), "cannot make the event loop");
  FEvent.reset(event);
}

unique_event_source TEventLoop::AddIo(int fd, std::uint32_t events,
                                      std::function<void(std::uint32_t events)> ready,
                                      std::function<void()> prepare) {
  sd_event_source* source = nullptr;
  ThrowOnError(sd_event_add_io(
                   FEvent.get(), &source, fd, events,
                   [](sd_event_source*, int, std::uint32_t revents, void* p) {
                     auto callback = From<TIoFunctions>(p);
                     callback.Loop->Guard([&] { callback.Functions.Ready(revents); });
                     // Zero even after a failure: sd-event would disable a source whose handler
                     // returns a negative value, and Guard has already recorded the error.
                     return 0;
                   },
                   nullptr),
               "cannot watch a connection");
  // Read before `prepare` is moved from, since its state afterwards is unspecified.
  const bool prepares = static_cast<bool>(prepare);
  auto owned = Owned(source, this, TIoFunctions{std::move(ready), std::move(prepare)});
  if (prepares) {
    // Set after Owned, because the prepare handler finds its function through the same userdata.
    // If this throws, `owned` releases the source on the way out.
    ThrowOnError(
        sd_event_source_set_prepare(source,
                                    [](sd_event_source*, void* p) {
                                      auto callback = From<TIoFunctions>(p);
                                      callback.Loop->Guard([&] { callback.Functions.Prepare(); });
                                      return 0;
                                    }),
        "cannot watch a connection");
  }
  return owned;
}

unique_event_source TEventLoop::AddTimer(std::chrono::milliseconds delay,
                                         std::function<void()> due) {
  using TFunctions = std::function<void()>;
  sd_event_source* source = nullptr;
  // sd-event wants an absolute time. With the clock at 5000000 and a delay of 1500 ms, the timer
  // is due at 6500000.
  const auto at = MonotonicMicroseconds() + static_cast<std::uint64_t>(delay.count()) * 1000u;
  // A millisecond of slack lets the kernel group wake-ups; the timeouts are seconds.
  ThrowOnError(sd_event_add_time(
                   FEvent.get(), &source, CLOCK_MONOTONIC, at, 1000,
                   [](sd_event_source*, std::uint64_t, void* p) {
                     auto callback = From<TFunctions>(p);
                     callback.Loop->Guard(callback.Functions);
                     return 0;
                   },
                   nullptr),
               "cannot set a timer");
  return Owned(source, this, TFunctions(std::move(due)));
}

unique_event_source TEventLoop::AddSignal(int signal, std::function<void()> came) {
  using TFunctions = std::function<void()>;
  sd_event_source* source = nullptr;
  // The signal arrives as an ordinary loop event, not in a signal handler, so `came` is not
  // limited to async-signal-safe calls.
  ThrowOnError(sd_event_add_signal(
                   FEvent.get(), &source, signal,
                   [](sd_event_source*, const signalfd_siginfo*, void* p) {
                     auto callback = From<TFunctions>(p);
                     callback.Loop->Guard(callback.Functions);
                     return 0;
                   },
                   nullptr),
               "cannot watch a signal");
  return Owned(source, this, TFunctions(std::move(came)));
}

unique_event_source TEventLoop::AddChild(pid_t pid, std::function<void(const siginfo_t&)> ended) {
  using TFunctions = std::function<void(const siginfo_t&)>;
  sd_event_source* source = nullptr;
  // WEXITED covers a normal exit and death by a signal; a child that is merely stopped or
  // continued is not reported.
  ThrowOnError(sd_event_add_child(
                   FEvent.get(), &source, pid, WEXITED,
                   [](sd_event_source*, const siginfo_t* info, void* p) {
                     auto callback = From<TFunctions>(p);
                     callback.Loop->Guard([&] { callback.Functions(*info); });
                     return 0;
                   },
                   nullptr),
               "cannot watch the saver's process");
  return Owned(source, this, TFunctions(std::move(ended)));
}

int TEventLoop::Run() {
  const int status = sd_event_loop(FEvent.get());
  // Looked at before the status, which after a failed callback is just Guard's 1. The exchange
  // empties FError, so an error is thrown once.
  if (FError) {
    std::rethrow_exception(std::exchange(FError, nullptr));
  }
  // Exit's status and sd-event's own errors share this value, so a status given to Exit must not
  // be negative or it would be thrown as an error.
  ThrowOnError(status, "the event loop failed");
  return status;
}

void TEventLoop::Exit(int status) {
  // Only requests the end: the handler that is running finishes first, and sd_event_loop then
  // returns `status`.
  sd_event_exit(FEvent.get(), status);
}

void TEventLoop::Guard(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    // The first failure is kept; a later one, before Run collects it, may only be its consequence.
    if (!FError) {
      FError = std::current_exception();
    }
    Exit(1);
  }
}

void BlockSignals(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) {
    sigaddset(&set, signal);
  }
  // SIG_BLOCK adds to the mask, so what was blocked stays blocked. A signal that comes between
  // this call and AddSignal stays pending and does not take its default action.
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace idle
