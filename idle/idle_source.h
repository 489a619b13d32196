#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace idle {

// What an idle source reports: no input for the timeout, then input again.
struct TIdleReports {
  std::function<void()> Idle;
  std::function<void()> UserBack;
};

// A way the session tells of its idle time (a Wayland protocol, mutter's
// bus interface, the X server's extension). It reports idle once per idle
// stretch and the user's return after it; its connection lives in the
// service's loop. A lost connection ends the loop with an error.
class IIdleSource {
 public:
  virtual ~IIdleSource() = default;
  // What it uses, for the log ("ext_idle_notifier_v1").
  virtual std::string Name() const = 0;
  // A new timeout, counted from now; no report until it has passed.
  virtual void Restart(std::chrono::seconds timeout) = 0;
};

}  // namespace idle
