// SPDX-License-Identifier: MIT
#include "import/baseline_detrend.h"

#include <algorithm>
#include <limits>

#include "assessment/assessment.h"
#include "common/number_text.h"

namespace kav::import {

std::string detrend_rows(std::vector<SelectableRow>& rows, const std::vector<std::size_t>& kept) {
  if (kept.empty()) return "";
  const std::size_t n = kept.size();
  constexpr long double largest = std::numeric_limits<float>::max();
  const long double origin = rows[kept.front()].t;
  std::vector<float> times(n);
  std::vector<float> values(n);
  for (std::size_t k = 0; k < n; ++k) {
    times[k] = static_cast<float>(std::clamp(rows[kept[k]].t - origin, -largest, largest));
    values[k] = rows[kept[k]].x;
  }
  std::vector<float> detrended(n);
  const BaselineLine line = assessment::detrend(times, values, detrended);
  if (!line.fitted) {
    if (!assessment::find_dip_window(times, values).found) return "no dip to detrend by";
    return "not detrended: " + std::to_string(line.before) + (line.before == 1 ? " row" : " rows") +
           " before the dip and " + std::to_string(line.after) + " after it, where a line needs " +
           std::to_string(DETREND_SIDE_POINTS) + " on each side";
  }
  for (std::size_t k = 0; k < n; ++k) rows[kept[k]].x = detrended[k];
  return "x minus a line fitted to the " + std::to_string(line.before) + " rows before the dip and the " +
         std::to_string(line.after) + " after it (slope " + general_text(static_cast<double>(line.slope), 6) +
         " per unit of t)";
}

TableNumber detrended_number(float x) {
  TableNumber number = read_table_number(general_text(static_cast<double>(x), 9), false);
  // A subnormal difference, which kav reads as 0 (and would refuse as written).
  if (number.status != TableNumber::Status::number) number = read_table_number("0", false);
  return number;
}

}  // namespace kav::import
