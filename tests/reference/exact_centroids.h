// SPDX-License-Identifier: MIT
// The centroid optimisation from its definitions, in exact integer
// arithmetic, for level sets whose extrema are multiples of 1/8: a
// formulation of its own, not the program's moments and running means, to
// hold the stage's results to.
//
// The centroid of level set k at weight t is C(t, k) = t y1(k) + (1 - t) y2(k)
// and the centroid variance V(t) is the population variance of C(t, 1..K).
// For an integer weight, 8 C(t, k) is an integer c(k), and
// 64 K^2 V(t) = K sum c(k)^2 - (sum c(k))^2 exactly. V is a quadratic in t,
// V(t) = A t^2 + B t + C, so its values at t = -1, 0 and 1 give A, B and C,
// the weight of least variance t* = -B / (2 A) and V at any other weight.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace kav::reference {

class ExactCentroids {
 public:
  // Extrema given as integers: eighths of the level sets' y1 and y2.
  ExactCentroids(const std::vector<std::int64_t>& eighths_y1, const std::vector<std::int64_t>& eighths_y2)
      : y1_(eighths_y1), y2_(eighths_y2), count_(static_cast<std::int64_t>(eighths_y1.size())) {
    scaled_at_minus_one_ = scaled_variance(-1);
    scaled_at_zero_ = scaled_variance(0);
    scaled_at_one_ = scaled_variance(1);
  }

  // 64 K^2 A, 64 K^2 B and 64 K^2 C, as integers of twice that (A and B are
  // half-integers of the scaled variances).
  std::int64_t twice_scaled_a() const { return scaled_at_one_ + scaled_at_minus_one_ - 2 * scaled_at_zero_; }
  std::int64_t twice_scaled_b() const { return scaled_at_one_ - scaled_at_minus_one_; }
  std::int64_t scaled_c() const { return scaled_at_zero_; }

  // The quadratic's coefficients, and the scale of its three terms at t
  // (the size below which their sum is cancellation).
  long double a() const { return static_cast<long double>(twice_scaled_a()) / (2.0L * scale()); }
  long double b() const { return static_cast<long double>(twice_scaled_b()) / (2.0L * scale()); }
  long double c() const { return static_cast<long double>(scaled_c()) / scale(); }
  long double variance(long double t) const { return (a() * t + b()) * t + c(); }
  long double variance_terms(long double t) const { return a() * t * t + std::fabs(b() * t) + c(); }

  // Whether every weight gives the same variance (all widths equal).
  bool flat() const { return twice_scaled_a() == 0; }
  long double least_variance_weight() const {
    return -static_cast<long double>(twice_scaled_b()) / (2.0L * static_cast<long double>(twice_scaled_a()));
  }

  // The mean centroid at weight t: t mean(y1) + (1 - t) mean(y2).
  long double mean_y1() const { return static_cast<long double>(sum(y1_)) / (8.0L * count_f()); }
  long double mean_y2() const { return static_cast<long double>(sum(y2_)) / (8.0L * count_f()); }
  long double mean_centroid(long double t) const { return t * mean_y1() + (1.0L - t) * mean_y2(); }

  long double count_f() const { return static_cast<long double>(count_); }
  // 8 times the sums of y1 and y2.
  std::int64_t eighths_sum_y1() const { return sum(y1_); }
  std::int64_t eighths_sum_y2() const { return sum(y2_); }

 private:
  // 64 K^2 V(t) for an integer weight t.
  std::int64_t scaled_variance(std::int64_t t) const {
    std::int64_t sum_c = 0;
    std::int64_t sum_c2 = 0;
    for (std::size_t k = 0; k < y1_.size(); ++k) {
      const std::int64_t c = t * y1_[k] + (1 - t) * y2_[k];
      sum_c += c;
      sum_c2 += c * c;
    }
    return count_ * sum_c2 - sum_c * sum_c;
  }
  static std::int64_t sum(const std::vector<std::int64_t>& values) {
    std::int64_t total = 0;
    for (const std::int64_t value : values) total += value;
    return total;
  }
  long double scale() const { return 64.0L * count_f() * count_f(); }

  std::vector<std::int64_t> y1_;
  std::vector<std::int64_t> y2_;
  std::int64_t count_;
  std::int64_t scaled_at_minus_one_ = 0;
  std::int64_t scaled_at_zero_ = 0;
  std::int64_t scaled_at_one_ = 0;
};

}  // namespace kav::reference
