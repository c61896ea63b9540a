// SPDX-License-Identifier: MIT
// A seeded stream of random integers that is the same on every platform and
// with every standard library: SplitMix64 (Steele, Lea and Flood, 2014),
// whose every output is a bijective mix of a counter. Stream s of seed k
// starts from a mix of both, so that replicates drawn on different threads,
// or in a different order, draw the same numbers.
#pragma once

#include <cstdint>

namespace kav {

class RandomStream {
 public:
  RandomStream(std::uint64_t seed, std::uint64_t stream) : state_(mix(seed) ^ mix(~stream)) {}

  std::uint64_t next() {
    state_ += GOLDEN_GAMMA;
    return mix(state_);
  }

  // A uniform integer in [0, bound), bound >= 1: the high 32 bits of a draw
  // scaled by the bound (Lemire's multiply-shift; its bias, below
  // bound / 2^32, is far below anything a study could see).
  std::uint32_t below(std::uint32_t bound) {
    const std::uint64_t high = next() >> 32;
    return static_cast<std::uint32_t>((high * bound) >> 32);
  }

 private:
  static constexpr std::uint64_t GOLDEN_GAMMA = 0x9e3779b97f4a7c15u;
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

}  // namespace kav
