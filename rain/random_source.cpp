/*
 * Turns engine output into uniform integers below a bound, and clock ticks into seeds.
 */
#include "rain/random_source.h"

#include <chrono>

namespace rain {

std::int32_t TRandomGenerator::Below(std::int32_t n) {
  if (n <= 0) {
    // The distribution below requires 0 <= n - 1.
    return 0;
  }
  return std::uniform_int_distribution<std::int32_t>(0, n - 1)(FEngine);
}

std::uint64_t TRandomGenerator::ClockSeed() {
  return static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace rain
