#pragma once
#include <cstdint>

namespace m3 {

// One generator for the whole game. The algorithm (PCG32) and the two
// range mappings are our own, so a seed gives the same numbers with every
// standard library.
class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Integer in [min, max); answers min when the range is empty.
  int Range(int min, int max);
  // Real in [min, max], both ends reachable.
  float Range(float min, float max);
  // Real in [0, 1], both ends reachable.
  float Value();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace m3
