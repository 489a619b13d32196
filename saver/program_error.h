#pragma once

#include <stdexcept>
#include <string>

namespace saver {

// A failure that ends the program: its message (shown once, by the entry
// point) and the exit status it ends with.
class TProgramError : public std::runtime_error {
 public:
  TProgramError(const std::string& message, int exitStatus)
      : std::runtime_error(message), FExitStatus(exitStatus) {}
  int ExitStatus() const { return FExitStatus; }

 private:
  int FExitStatus;
};

// Exit statuses shared by every failure of a kind.
inline constexpr int StatusFailure = 1;
inline constexpr int StatusUsage = 2;

}  // namespace saver
