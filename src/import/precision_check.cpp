// SPDX-License-Identifier: MIT
#include "import/precision_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "series/decimal_conversion.h"

namespace kav::import {

long double written_value(std::string_view text) {
  DecimalNumber decimal;
  if (!parse_decimal_field(text, decimal)) return 0.0L;
  const long double magnitude = nearest_long_double(decimal);
  return decimal.negative ? -magnitude : magnitude;
}

PrecisionLoss check_precision(const ImportedSeries& series) {
  PrecisionLoss loss;
  const auto count = static_cast<std::size_t>(series.count);
  if (count == 0) return loss;
  std::vector<long double> written(count);
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) {
    written[i] = written_value(series.t[i].text());
    order[i] = i;
  }
  // Ties go to the lower index, so previous in the walk below is the earliest row of each group of
  // equal t.
  std::sort(order.begin(), order.end(), [&written](std::size_t a, std::size_t b) {
    return written[a] != written[b] ? written[a] < written[b] : a < b;
  });

  // Distinct t as written, and where two neighbours became one float.
  std::vector<long double> steps;
  loss.distinct_written = 1;
  loss.distinct_read = 1;
  std::size_t previous = order[0];
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t current = order[k];
    if (written[current] == written[previous]) continue;
    ++loss.distinct_written;
    steps.push_back(written[current] - written[previous]);
    if (series.t[current].value != series.t[previous].value) {
      ++loss.distinct_read;
    } else if (loss.merged_first < 0 || series.line[previous] < series.line[loss.merged_first]) {
      loss.merged_first = static_cast<int>(previous);
      loss.merged_second = static_cast<int>(current);
    }
    previous = current;
  }
  // With one distinct t there is no step to measure against, so moved stays -1.
  if (!steps.empty()) {
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                     steps.end());
    loss.median_step = steps[steps.size() / 2];
    for (std::size_t i = 0; i < count; ++i) {
      const long double moved = std::fabs(static_cast<long double>(series.t[i].value) - written[i]);
      // With a median step of 1, 60000.12345 read as 60000.125 has moved by 0.00155, and 1.55 > 1
      // reports it.
      if (moved * 1000.0L > loss.median_step && moved > loss.moved_by) {
        loss.moved = static_cast<int>(i);
        loss.moved_by = moved;
      }
    }
  }
  loss.lost = loss.merged_first >= 0 || loss.moved >= 0;
  return loss;
}

}  // namespace kav::import
