// SPDX-License-Identifier: MIT
#include "picture/plot_scale.h"

#include <cmath>

namespace kav::picture {

AxisRange padded_range(double low, double high, double fraction) {
  if (high > low) {
    const double margin = (high - low) * fraction;
    return {low - margin, high + margin};
  }
  // The absolute value keeps low below high for negative values: -5 gives -5.5 to -4.5.
  const double half_width = low == 0.0 ? 1.0 : std::fabs(low) * 0.1;
  return {low - half_width, low + half_width};
}

}  // namespace kav::picture
