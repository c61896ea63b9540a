// SPDX-License-Identifier: MIT
#include "dips/depth_classes.h"

#include <algorithm>

namespace kav::dips {

std::vector<DepthClass> depth_classes(std::span<const double> depths) {
  std::vector<DepthClass> classes(depths.size(), DepthClass::none);
  if (depths.size() < 2 * CLASS_MEMBERS_MIN) return classes;
  std::vector<double> sorted(depths.begin(), depths.end());
  std::sort(sorted.begin(), sorted.end());
  double best_ratio = 0.0;
  std::size_t split = 0;  // the first deep depth in sorted order
  for (std::size_t k = CLASS_MEMBERS_MIN; k + CLASS_MEMBERS_MIN <= sorted.size(); ++k) {
    if (!(sorted[k - 1] > 0.0)) continue;
    const double ratio = sorted[k] / sorted[k - 1];
    if (ratio > best_ratio) {
      best_ratio = ratio;
      split = k;
    }
  }
  if (best_ratio < CLASS_RATIO) return classes;
  // No other break between groups of that size: the two groups must be the
  // only ones (a lone dip apart from the rest does not count).
  for (std::size_t k = CLASS_MEMBERS_MIN; k + CLASS_MEMBERS_MIN <= sorted.size(); ++k) {
    if (k != split && sorted[k - 1] > 0.0 && sorted[k] / sorted[k - 1] >= CLASS_RATIO) return classes;
  }
  const double threshold = sorted[split];
  for (std::size_t i = 0; i < depths.size(); ++i) {
    classes[i] = depths[i] >= threshold ? DepthClass::deep : DepthClass::shallow;
  }
  return classes;
}

}  // namespace kav::dips
