// SPDX-License-Identifier: MIT
// The running lower median of a sequence: out[i] is the lower middle value
// ((m - 1) / 2-th smallest, counting from 0) of the m values values[j] with
// |i - j| <= half_span, cut at both ends of the sequence.
//
// The window's values are kept sorted as it slides, one value in and one out
// a step, so a step costs a binary search and a move of at most
// 2 * half_span values instead of a selection over the whole window: for
// values {5, 1, 4, 2, 3} and half_span 1 the result is {1, 4, 2, 3, 2}.
#pragma once

#include <cstddef>
#include <span>

namespace kav::assessment {

// The widest half span the running median keeps room for.
inline constexpr std::size_t RUNNING_MEDIAN_HALF_SPAN_MAX = 15;

// values and out have the same size; half_span is at least 1 and at most
// RUNNING_MEDIAN_HALF_SPAN_MAX. The values must not be NaN.
void running_lower_median(std::span<const float> values, std::size_t half_span, std::span<float> out);

}  // namespace kav::assessment
