// SPDX-License-Identifier: MIT
#include "picture/axis_ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/checks.h"

namespace kav::picture {
namespace {

// Plain labels up to this length are kept even when exponent form would be
// shorter: "0.0005" reads better than "5e-4".
constexpr std::size_t SHORT_PLAIN_LABEL = 6;

// More ticks than this means the step does not fit the range (a range far
// from zero and narrower than its values' precision): none are drawn.
constexpr double MAX_TICK_COUNT = 1000.0;

// "2.50" becomes "2.5" and "3.0" becomes "3", as with %g.
void drop_trailing_zeros(std::string& number) {
  if (number.find('.') == std::string::npos) return;
  while (number.back() == '0') number.pop_back();
  if (number.back() == '.') number.pop_back();
}

// Room for any double in fixed form with the decimals of any step: a sign,
// 309 integer digits, the point and 324 decimals (a step is never below the
// smallest double).
constexpr std::size_t PLAIN_LABEL_CAPACITY = 1 + 309 + 1 + 324;

// The labels are written by std::to_chars, which writes what printf's %.*f
// and %.*e write in the C locale, whatever locale the process has set.

// Decimals down to the step's decade.
std::string plain_label(double value, const TickStep& step) {
  const int decimals = step.exponent < 0 ? -step.exponent : 0;
  char text[PLAIN_LABEL_CAPACITY];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  KAV_CHECK(end.ec == std::errc{});
  std::string label(text, end.ptr);
  drop_trailing_zeros(label);
  return label;
}

// "d.ddde-7" with the digits down to the step's decade, and the exponent
// without sign "+" or leading zeros.
std::string exponent_label(double value, const TickStep& step) {
  const int decade = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  const int digits = std::clamp(decade - step.exponent + 1, 1, 17);
  char text[64];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
  KAV_CHECK(end.ec == std::errc{});
  const char* const e = std::find(static_cast<const char*>(text), static_cast<const char*>(end.ptr), 'e');
  std::string mantissa(static_cast<const char*>(text), e);
  drop_trailing_zeros(mantissa);
  // The exponent as an integer: "e-07" becomes "e-7", "e+38" "e38".
  const char* const digits_begin = e + 1 < end.ptr && e[1] == '+' ? e + 2 : e + 1;
  int exponent = 0;
  std::from_chars(digits_begin, end.ptr, exponent);
  return mantissa + "e" + std::to_string(exponent);
}

std::size_t longest(const std::vector<std::string>& labels) {
  std::size_t length = 0;
  for (const std::string& label : labels) length = std::max(length, label.size());
  return length;
}

}  // namespace

TickStep nice_tick_step(double span, int target_count) {
  const double raw = span / target_count;
  int exponent = static_cast<int>(std::floor(std::log10(raw)));
  const double fraction = raw / std::pow(10.0, exponent);
  int mantissa = fraction < 1.5 ? 1 : fraction < 3.0 ? 2 : fraction < 7.0 ? 5 : 10;
  if (mantissa == 10) {
    mantissa = 1;
    ++exponent;
  }
  return {mantissa, exponent};
}

std::vector<double> tick_values(const AxisRange& range, const TickStep& step) {
  // For a step below 1, dividing by the exact power 10^-exponent gives the
  // decimal nearest to k * step, where multiplying by the inexact 10^exponent
  // can miss it (-73 * 0.1 is not -7.3).
  const double scale = std::pow(10.0, std::abs(step.exponent));
  const auto in_steps = [&](double value) {
    return step.exponent < 0 ? value * scale / step.mantissa : value / (step.mantissa * scale);
  };
  const auto at_step = [&](double k) {
    return step.exponent < 0 ? k * step.mantissa / scale : k * step.mantissa * scale;
  };
  const double first = std::ceil(in_steps(range.low));
  const double last = std::floor(in_steps(range.high));
  std::vector<double> values;
  if (!(last - first < MAX_TICK_COUNT)) return values;
  for (double k = first; k <= last; k += 1.0) {
    const double value = k == 0.0 ? 0.0 : at_step(k);
    if (value >= range.low && value <= range.high) values.push_back(value);
  }
  return values;
}

std::vector<std::string> tick_labels(const std::vector<double>& values, const TickStep& step) {
  std::vector<std::string> plain;
  std::vector<std::string> exponent;
  for (const double value : values) {
    plain.push_back(value == 0.0 ? "0" : plain_label(value, step));
    exponent.push_back(value == 0.0 ? "0" : exponent_label(value, step));
  }
  const std::size_t plain_length = longest(plain);
  if (plain_length <= SHORT_PLAIN_LABEL || plain_length <= longest(exponent)) return plain;
  return exponent;
}

}  // namespace kav::picture
