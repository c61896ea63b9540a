// SPDX-License-Identifier: MIT
#include "dips/depth_classes.h"

#include <algorithm>
#include <cmath>

namespace kav::dips {
namespace {

struct Split {
  bool clear = false;
  std::size_t at = 0;  // the first depth of the deeper group, in sorted order
};

// The split of sorted depths [first, last) that leaves the least variance
// within the two groups, and whether it separates them clearly.
Split best_split(const std::vector<double>& sorted, std::size_t first, std::size_t last) {
  Split split;
  const std::size_t n = last - first;
  if (n < 2 * CLASS_MEMBERS_MIN) return split;
  std::vector<long double> sum(n + 1, 0.0L), squares(n + 1, 0.0L);
  for (std::size_t i = 0; i < n; ++i) {
    sum[i + 1] = sum[i] + sorted[first + i];
    squares[i + 1] = squares[i] + static_cast<long double>(sorted[first + i]) * sorted[first + i];
  }
  const auto within = [&](std::size_t a, std::size_t b) {  // the sum of squared deviations of [a, b)
    const long double count = static_cast<long double>(b - a);
    const long double s = sum[b] - sum[a];
    return squares[b] - squares[a] - s * s / count;
  };
  long double least = 0.0L;
  for (std::size_t k = CLASS_MEMBERS_MIN; k + CLASS_MEMBERS_MIN <= n; ++k) {
    const long double total = within(0, k) + within(k, n);
    if (split.at == 0 || total < least) {
      least = total;
      split.at = k;
    }
  }
  const std::size_t k = split.at;
  const long double low_mean = (sum[k] - sum[0]) / static_cast<long double>(k);
  const long double high_mean = (sum[n] - sum[k]) / static_cast<long double>(n - k);
  const long double pooled = std::sqrt(
      (within(0, k) / static_cast<long double>(k) + within(k, n) / static_cast<long double>(n - k)) / 2);
  split.clear = low_mean > 0.0L && high_mean / low_mean >= CLASS_RATIO &&
                high_mean - low_mean >= CLASS_SEPARATION * pooled;
  split.at += first;
  return split;
}

}  // namespace

std::vector<DepthClass> depth_classes(std::span<const double> depths) {
  std::vector<DepthClass> classes(depths.size(), DepthClass::none);
  std::vector<double> sorted(depths.begin(), depths.end());
  std::sort(sorted.begin(), sorted.end());
  const Split split = best_split(sorted, 0, sorted.size());
  if (!split.clear) return classes;
  // Two groups, not more: neither may itself split clearly.
  if (best_split(sorted, 0, split.at).clear || best_split(sorted, split.at, sorted.size()).clear)
    return classes;
  const double threshold = sorted[split.at];
  for (std::size_t i = 0; i < depths.size(); ++i) {
    classes[i] = depths[i] >= threshold ? DepthClass::deep : DepthClass::shallow;
  }
  return classes;
}

}  // namespace kav::dips
