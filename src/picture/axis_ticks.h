// SPDX-License-Identifier: MIT
// Tick marks of an axis: "nice" steps of 1, 2 or 5 times a power of ten, and
// labels as short as the step allows.
#pragma once

#include <string>
#include <vector>

#include "picture/plot_scale.h"

namespace kav::picture {

// A tick step, mantissa * 10^exponent with mantissa 1, 2 or 5.
struct TickStep {
  int mantissa = 1;
  int exponent = 0;
};

// The nice step that divides `span` into about `target_count` intervals.
// `span` must be positive and finite.
TickStep nice_tick_step(double span, int target_count);

// Every multiple of the step inside the range, in ascending order. Zero is
// exactly 0 (never a rounding residue such as 1e-17).
std::vector<double> tick_values(const AxisRange& range, const TickStep& step);

// Labels of the ticks of one axis, in one notation for the whole axis: plain
// decimals ("-2.5", "0.004", "1200") while they stay short, otherwise the
// shorter of plain and exponent form ("1.5e-7", "3e38"). A label shows the
// digits down to the step's decade, trailing zeros dropped as %g does ("1",
// "1.5", "2"), and zero is "0".
std::vector<std::string> tick_labels(const std::vector<double>& values, const TickStep& step);

}  // namespace kav::picture
