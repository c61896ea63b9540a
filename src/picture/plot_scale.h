// SPDX-License-Identifier: MIT
// The mapping from data values to picture coordinates along one axis.
#pragma once

namespace kav::picture {

// A closed interval of data values, low < high once padded.
struct AxisRange {
  double low = 0.0;
  double high = 0.0;
  double span() const { return high - low; }
};

// The range widened by `fraction` of its span on each side, so that marks at
// the extremes stay clear of the frame. A range of zero width (one value)
// becomes one tenth of that value either side, or -1 .. 1 around zero.
AxisRange padded_range(double low, double high, double fraction);

// Maps a data range linearly onto a pixel interval. The pixel interval may
// run backwards: the vertical axis grows upwards on the page.
class LinearScale {
 public:
  LinearScale() = default;
  LinearScale(AxisRange domain, double pixel_from, double pixel_to)
      : domain_(domain), pixel_from_(pixel_from), pixel_to_(pixel_to) {}

  double to_pixel(double value) const {
    return pixel_from_ + (value - domain_.low) / domain_.span() * (pixel_to_ - pixel_from_);
  }
  const AxisRange& domain() const { return domain_; }

 private:
  AxisRange domain_{0.0, 1.0};
  double pixel_from_ = 0.0;
  double pixel_to_ = 1.0;
};

}  // namespace kav::picture
