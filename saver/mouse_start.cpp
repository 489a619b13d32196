#include "saver/mouse_start.h"

#include <cstdlib>

namespace saver {

bool TMouseStart::MovedAway(std::int32_t X, std::int32_t Y) {
  if (StartX == 0 && StartY == 0) {
    StartX = X;
    StartY = Y;
    return false;
  }
  // 64-bit: no coordinate pair can overflow the difference.
  const auto distance = [](std::int32_t a, std::int32_t b) {
    return std::llabs(static_cast<long long>(a) - b);
  };
  return distance(X, StartX) > Tolerance || distance(Y, StartY) > Tolerance;
}

void TMouseStart::Restart() {
  StartX = 0;
  StartY = 0;
}

}  // namespace saver
