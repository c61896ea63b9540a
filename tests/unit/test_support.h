// SPDX-License-Identifier: MIT
// What the unit tables share: floats compared by bit pattern (the last bit
// matters, and so does the sign of a zero), arrays filled from lists, and the
// arithmetic fault that an operation meets.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "analysis/analysis_data.h"
#include "common/fixed_array.h"
#include "common/run_failure.h"

namespace kav::unit {

// The room the stages work in, for the tests of this program (one thread).
inline AnalysisScratch& scratch() {
  static AnalysisScratch shared;
  return shared;
}

// What elements that a stage must not write hold before it runs.
inline constexpr float UNTOUCHED = -777.0f;

inline std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// Elements 1.. from the list, UNTOUCHED beyond it.
inline PointArray points(const std::vector<float>& values) {
  PointArray array;
  array.fill(UNTOUCHED);
  for (std::size_t i = 0; i < values.size(); ++i) array(static_cast<int>(i) + 1) = values[i];
  return array;
}

inline std::vector<std::uint32_t> bits_of(const PointArray& array, int count) {
  std::vector<std::uint32_t> result;
  for (int i = 1; i <= count; ++i) result.push_back(bits(array(i)));
  return result;
}

inline std::vector<std::uint32_t> bits_of(const std::vector<float>& values) {
  std::vector<std::uint32_t> result;
  for (const float value : values) result.push_back(bits(value));
  return result;
}

// The code of the arithmetic fault that the operation meets, or 0 when it
// completes.
template <typename Operation>
int fault_of(Operation&& operation) {
  try {
    operation();
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.kind(), RunFailure::Kind::arithmetic);
    return failure.code();
  }
  return 0;
}

}  // namespace kav::unit
