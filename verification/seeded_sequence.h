// SPDX-License-Identifier: MIT
// The seeded generator of the tests and the benchmark: a linear congruential
// sequence, the same on every platform, so that a failing round can be
// repeated from its seed and round number.
#pragma once

#include <cstdint>

namespace kav::support {

class SeededSequence {
 public:
  explicit SeededSequence(std::uint32_t seed) : state_(seed) {}
  // The next 24-bit number.
  std::uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // A number in 0..bound-1, for 0 < bound <= 2^24.
  int below(int bound) { return static_cast<int>(next() % static_cast<std::uint32_t>(bound)); }
  // A number in [0, 1), a multiple of 2^-24.
  float unit() { return static_cast<float>(next()) / 16777216.0f; }

 private:
  std::uint32_t state_;
};

}  // namespace kav::support
