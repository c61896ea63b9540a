// SPDX-License-Identifier: MIT
// Equal t values in an imported series, found on the numbers as written.
#include "import/imported_series.h"

#include <algorithm>

#include "import/precision_check.h"

namespace kav::import {

DuplicateTimes find_duplicate_times(const ImportedSeries& series) {
  DuplicateTimes result;
  std::vector<long double> exact(static_cast<std::size_t>(series.count));
  for (int i = 0; i < series.count; ++i) {
    exact[static_cast<std::size_t>(i)] = written_value(series.t[i].text());
  }
  // Indexes ordered by t, then by line, so that equal values sit together.
  std::vector<int> order(static_cast<std::size_t>(series.count));
  for (int i = 0; i < series.count; ++i) order[static_cast<std::size_t>(i)] = i;
  const auto value = [&exact](int i) { return exact[static_cast<std::size_t>(i)]; };
  std::sort(order.begin(), order.end(), [&value](int a, int b) {
    if (value(a) != value(b)) return value(a) < value(b);
    return a < b;
  });
  for (std::size_t k = 1; k < order.size(); ++k) {
    const int previous = order[k - 1];
    const int current = order[k];
    if (value(previous) != value(current)) continue;
    const bool new_value = k == 1 || value(order[k - 2]) != value(current);
    if (!new_value) continue;
    ++result.count;
    // The pair that comes first in the table is the one to show.
    if (result.first_line == 0 || series.line[previous] < result.first_line) {
      result.first_line = series.line[previous];
      result.second_line = series.line[current];
      const auto at = static_cast<std::size_t>(previous);
      result.text =
          at < series.t_cells.size() ? std::string_view(series.t_cells[at]) : series.t[previous].text();
    }
  }
  return result;
}
}  // namespace kav::import
