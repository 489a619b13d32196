/*
 * Turns negative results into exceptions: -2 throws error code 2 (ENOENT), 5 returns 5.
 */
#include "idle/bus_error.h"

#include <string>
#include <system_error>

namespace idle {

int CheckBus(int result, std::string_view what) {
  if (result < 0) {
    throw std::system_error(-result, std::generic_category(), std::string(what));
  }
  return result;
}

}  // namespace idle
