/*
 * Turns the siginfo_t of an ended child into a value that can be tested and logged.
 */
#include "idle/process_end.h"

#include <cstring>

namespace idle {

TProcessEnd TProcessEnd::From(const siginfo_t& info) {
  TProcessEnd end;
  end.Exited = info.si_code == CLD_EXITED;
  end.Status = info.si_status;
  return end;
}

std::string TProcessEnd::Text() const {
  if (Exited) {
    return "status " + std::to_string(Status);
  }
  // Null for a number without an abbreviation, which is then printed as digits.
  const char* name = sigabbrev_np(Status);
  return std::string("signal ") +
         (name != nullptr ? "SIG" + std::string(name) : std::to_string(Status));
}

}  // namespace idle
