#pragma once

#include <stdexcept>

namespace forms {

// A failure of the platform layer (a window, timer or drawing context the
// system would not give); the message is what the user is shown.
class EFormsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace forms
