#pragma once

#include <functional>

namespace idle {

// One thing that can hold the saver off while it lasts: a program's inhibit
// on the session bus, logind's idle block, the desktop's own inhibitions.
// It tells its owner through the callback it was given whenever HoldsOff()
// may have changed; the owner asks again then.
class IHoldOff {
 public:
  using TChanged = std::function<void()>;
  virtual ~IHoldOff() = default;
  virtual bool HoldsOff() const = 0;
};

}  // namespace idle
