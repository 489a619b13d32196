#pragma once

#include <cstdint>
#include <random>

namespace rain {

// "A random value below n": uniform in [0, n), and 0 when n is 0 (or less).
class IRandomSource {
 public:
  virtual ~IRandomSource() = default;
  virtual std::int32_t Below(std::int32_t n) = 0;
};

// The generator the saver uses: 64-bit Mersenne Twister, seeded once per run.
class TRandomGenerator final : public IRandomSource {
 public:
  explicit TRandomGenerator(std::uint64_t seed) : FEngine(seed) {}
  std::int32_t Below(std::int32_t n) override;
  void Seed(std::uint64_t seed) { FEngine.seed(seed); }

  // A seed taken from the clock, for the one seeding at set-up.
  static std::uint64_t ClockSeed();

 private:
  std::mt19937_64 FEngine;
};

}  // namespace rain
