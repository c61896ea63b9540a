// SPDX-License-Identifier: MIT
// Sorting by an unsigned rank, and the ranks of floats that order like their
// values, for the stages that order values by a radix sort instead of by
// comparisons.
#pragma once

#include <bit>
#include <cstdint>

#include "common/capacity.h"

namespace kav {

// A rank that orders like the value, -0 taken as +0, so that values that
// compare equal get equal ranks. For finite values and infinities.
inline std::uint32_t value_rank_zeros_equal(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value == 0.0f ? 0.0f : value);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// A rank that orders like the value with -0 just below +0: every stored
// value a rank of its own, equal values still next to each other.
inline std::uint32_t value_rank_zeros_apart(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Sorts items[0..count), count <= RANK_SORT_CAPACITY, ascending on their
// upper 32 bits (a rank), keeping the order of items with equal ranks (the
// lower 32 bits usually number the items). spare holds room for count items.
inline constexpr int RANK_SORT_CAPACITY = RESTORED_CAPACITY;
void sort_by_rank(std::uint64_t* items, int count, std::uint64_t* spare);

}  // namespace kav
