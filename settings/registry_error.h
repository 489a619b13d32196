#pragma once

#include <stdexcept>
#include <string>

namespace settings {

// A failure of the settings store; the message is what the user is shown.
class ERegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace settings
