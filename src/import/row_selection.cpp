// SPDX-License-Identifier: MIT
#include "import/row_selection.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "assessment/assessment.h"
#include "common/number_text.h"
#include "import/baseline_detrend.h"
#include "import/precision_check.h"

namespace kav::import {

namespace {

std::string ordinal(std::int32_t k) {
  const std::int32_t last = k % 10, last_two = k % 100;
  const char* suffix = (last == 1 && last_two != 11)   ? "st"
                       : (last == 2 && last_two != 12) ? "nd"
                       : (last == 3 && last_two != 13) ? "rd"
                                                       : "th";
  return std::to_string(k) + suffix;
}

void add(std::string& description, const std::string& part) {
  if (!description.empty()) description += "; ";
  description += part;
}

// --trim-to-dip: the rule of kav/assessment.h on the rows kept so far, their
// t taken from the first one's, so that single precision keeps them apart.
void trim_to_dip(const std::vector<SelectableRow>& rows, float margin, std::vector<std::size_t>& kept,
                 std::string& description) {
  if (kept.empty()) return;
  constexpr long double largest = std::numeric_limits<float>::max();
  const long double origin = rows[kept.front()].t;
  std::vector<float> t(kept.size());
  std::vector<float> x(kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    t[k] = static_cast<float>(std::clamp(rows[kept[k]].t - origin, -largest, largest));
    x[k] = rows[kept[k]].x;
  }
  const DipWindow window = assessment::find_dip_window(t, x, margin);
  if (!window.found) {
    add(description, "no dip to trim to");
    return;
  }
  if (window.widened && window.kept == kept.size()) {
    add(description, "all " + std::to_string(kept.size()) + " rows: trimming keeps at least " +
                         std::to_string(TRIM_POINTS_MIN));
    return;
  }
  std::vector<std::size_t> dip;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (window.begin <= t[k] && t[k] <= window.end) dip.push_back(kept[k]);
  }
  add(description,
      "the dip and " + general_text(static_cast<double>(margin), 6) + " of its width on each side" +
          (window.widened ? ", widened to " + std::to_string(dip.size()) + " rows" : "") + ", lines " +
          std::to_string(rows[dip.front()].line) + " to " + std::to_string(rows[dip.back()].line));
  kept.swap(dip);
}

}  // namespace

std::size_t lowest_running_median(const std::vector<float>& x) {
  std::size_t lowest = 0;
  float lowest_median = 0.0f;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::size_t reach = std::min<std::size_t>({2, i, x.size() - 1 - i});
    float window[5];
    std::size_t count = 0;
    for (std::size_t j = i - reach; j <= i + reach; ++j) window[count++] = x[j];
    // At most five values: an insertion sort.
    for (std::size_t a = 1; a < count; ++a) {
      for (std::size_t b = a; b > 0 && window[b] < window[b - 1]; --b) std::swap(window[b], window[b - 1]);
    }
    const float median = window[count / 2];
    // Among equal medians the lowest x itself decides.
    if (i == 0 || median < lowest_median || (median == lowest_median && x[i] < x[lowest])) {
      lowest = i;
      lowest_median = median;
    }
  }
  return lowest;
}

SelectionResult select_rows(const std::vector<SelectableRow>& given_rows, const ImportOptions& options,
                            std::int32_t table_rows) {
  SelectionResult result;
  // --detrend replaces x in a copy of the rows.
  std::vector<SelectableRow> detrended_rows;
  if (options.detrend) detrended_rows = given_rows;
  const std::vector<SelectableRow>& rows = options.detrend ? detrended_rows : given_rows;
  std::vector<std::size_t> kept;
  kept.reserve(rows.size());
  const bool ranged = options.range_low.has_value();
  const long double low = ranged ? written_value(*options.range_low) : 0.0L;
  const long double high = ranged ? written_value(*options.range_high) : 0.0L;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!ranged || (rows[i].t >= low && rows[i].t <= high)) kept.push_back(i);
  }
  if (ranged) add(result.description, "t from " + *options.range_low + " to " + *options.range_high);
  if (options.every > 1) {
    std::vector<std::size_t> thinned;
    for (std::size_t k = 0; k < kept.size(); k += static_cast<std::size_t>(options.every))
      thinned.push_back(kept[k]);
    kept.swap(thinned);
    add(result.description, "every " + ordinal(options.every) + " row");
  }
  if (options.detrend) {
    add(result.description, detrend_rows(detrended_rows, kept));
    result.detrended_x.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) result.detrended_x[i] = rows[i].x;
  }
  if (options.trim_margin) trim_to_dip(rows, *options.trim_margin, kept, result.description);
  if (options.first_rows > 0) {
    if (kept.size() > static_cast<std::size_t>(options.first_rows))
      kept.resize(static_cast<std::size_t>(options.first_rows));
    add(result.description, "the first " + std::to_string(options.first_rows));
  } else if (options.around_minimum > 0) {
    std::vector<float> x(kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) x[k] = rows[kept[k]].x;
    const auto n = static_cast<std::size_t>(options.around_minimum);
    if (kept.size() > n) {
      const std::size_t lowest = lowest_running_median(x);
      const std::size_t start = std::min(lowest > n / 2 ? lowest - n / 2 : 0, kept.size() - n);
      add(result.description,
          std::to_string(n) + " rows around the lowest x, line " + std::to_string(rows[kept[lowest]].line));
      kept = std::vector<std::size_t>(kept.begin() + static_cast<std::ptrdiff_t>(start),
                                      kept.begin() + static_cast<std::ptrdiff_t>(start + n));
    }
  }
  if (kept.size() > static_cast<std::size_t>(MAX_POINTS)) {
    const std::size_t every = (kept.size() + MAX_POINTS - 1) / MAX_POINTS;
    std::vector<float> x(kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) x[k] = rows[kept[k]].x;
    const int lowest_line = rows[kept[lowest_running_median(x)]].line;
    const bool all = kept.size() == static_cast<std::size_t>(table_rows);
    result.problem = ImportProblem{
        rows[kept[MAX_POINTS]].line, 1,
        std::to_string(kept.size()) + (all ? " rows" : " rows left") + ", and kav reads at most " +
            std::to_string(MAX_POINTS) + " pairs: --every " +
            std::to_string(options.every > 1 ? every * static_cast<std::size_t>(options.every) : every) +
            " keeps the whole record (every " + ordinal(static_cast<std::int32_t>(every)) +
            " row), --around-minimum " + std::to_string(MAX_POINTS) + " the " + std::to_string(MAX_POINTS) +
            " rows around the lowest x (line " + std::to_string(lowest_line) + ")"};
    return result;
  }
  result.taken = std::move(kept);
  return result;
}

}  // namespace kav::import
