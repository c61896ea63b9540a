// SPDX-License-Identifier: MIT
// A fixed array numbered from 1, so that code reads like the algorithm:
// grid_s(i) is element i of the grid ordinates. Storage lives inside the
// object; nothing is ever allocated. Every index is checked in builds with
// checks (common/checks.h).
#pragma once

#include <array>
#include <cstddef>

#include "common/capacity.h"
#include "common/checks.h"

namespace kav {

template <typename T, int Capacity>
class FixedArray {
 public:
  static constexpr int capacity = Capacity;

  T& operator()(int i) {
    KAV_CHECK(i >= 1 && i <= Capacity);
    return items_[static_cast<unsigned>(i - 1)];
  }
  const T& operator()(int i) const {
    KAV_CHECK(i >= 1 && i <= Capacity);
    return items_[static_cast<unsigned>(i - 1)];
  }

  // Raw access, element 1 first, for code that works on contiguous storage.
  T* data() { return items_.data(); }
  const T* data() const { return items_.data(); }

  void fill(const T& value) { items_.fill(value); }

 private:
  std::array<T, static_cast<std::size_t>(Capacity)> items_{};
};

// Single-precision arrays of the series, the grid and the level sets.
using PointArray = FixedArray<float, MAX_POINTS>;
// Single-precision arrays of the restored signal.
using RestoredArray = FixedArray<float, RESTORED_CAPACITY>;

}  // namespace kav
