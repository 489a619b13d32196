#pragma once

#include <cstdint>

namespace saver {

// How far the pointer may wander before the saver ends: more than 10 pixels
// in either direction from the first position seen. (0, 0) reads as "no
// position yet", so a first event at exactly (0, 0) records nothing.
struct TMouseStart {
  static constexpr std::int32_t Tolerance = 10;

  std::int32_t StartX = 0;
  std::int32_t StartY = 0;

  // Records the first position; later, true once a position lies too far.
  bool MovedAway(std::int32_t X, std::int32_t Y);

  // Forgets the first position: the next one seen is recorded afresh. After
  // the window moved under a pointer that did not (a monitor came or went
  // left of or above the others), positions jump without any movement.
  void Restart();
};

}  // namespace saver
