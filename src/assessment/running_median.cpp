// SPDX-License-Identifier: MIT
#include "assessment/running_median.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "common/checks.h"

namespace kav::assessment {

void running_lower_median(std::span<const float> values, std::size_t half_span, std::span<float> out) {
  if (values.size() != out.size()) throw std::invalid_argument("values and out must have the same length");
  if (half_span < 1 || half_span > RUNNING_MEDIAN_HALF_SPAN_MAX) {
    throw std::invalid_argument("half span outside 1 to RUNNING_MEDIAN_HALF_SPAN_MAX");
  }
  const std::size_t n = values.size();
  std::array<float, 2 * RUNNING_MEDIAN_HALF_SPAN_MAX + 1> sorted{};
  std::size_t count = 0;
  const auto insert = [&](float value) {
    KAV_CHECK(count < sorted.size());
    float* const at = std::upper_bound(sorted.data(), sorted.data() + count, value);
    std::move_backward(at, sorted.data() + count, sorted.data() + count + 1);
    *at = value;
    ++count;
  };
  // A value equal to the one leaving (-0 and +0 alike) stands for it: the
  // window's order statistics are the same whichever of them goes.
  const auto remove = [&](float value) {
    float* const at = std::lower_bound(sorted.data(), sorted.data() + count, value);
    std::move(at + 1, sorted.data() + count, at);
    --count;
  };
  for (std::size_t j = 0; j < std::min(n, half_span); ++j) insert(values[j]);
  for (std::size_t i = 0; i < n; ++i) {
    // Out before in, so that the window never holds more than its room.
    if (i > half_span) remove(values[i - half_span - 1]);
    if (i + half_span < n) insert(values[i + half_span]);
    out[i] = sorted[(count - 1) / 2];
  }
}

}  // namespace kav::assessment
