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
  // 11, 12 and 13 take "th" in every hundred: 21 gives 21st, but 111 gives 111th.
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

// The dip of the rows kept by the rule of kav/assessment.h, their t taken
// from the first one's, so that single precision keeps them apart.
struct RowsDip {
  DipWindow window;
  std::vector<float> t;          // each kept row's t, as the rule saw it
  std::size_t dip_rows = 0;      // rows of the dip itself
  std::size_t window_rows = 0;   // rows of the window (the dip, its margin and the widening)
  int dip_from = 0, dip_to = 0;  // the first and last line of the dip's rows
  int window_from = 0, window_to = 0;
};

RowsDip dip_of(const std::vector<SelectableRow>& rows, const std::vector<std::size_t>& kept, float margin) {
  RowsDip dip;
  if (kept.empty()) return dip;
  constexpr long double largest = std::numeric_limits<float>::max();
  const long double origin = rows[kept.front()].t;
  dip.t.resize(kept.size());
  std::vector<float> x(kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    dip.t[k] = static_cast<float>(std::clamp(rows[kept[k]].t - origin, -largest, largest));
    x[k] = rows[kept[k]].x;
  }
  dip.window = assessment::find_dip_window(dip.t, x, margin);
  // In table order, which t need not follow.
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const float t = dip.t[k];
    const int line = rows[kept[k]].line;
    if (dip.window.dip_begin <= t && t <= dip.window.dip_end) {
      if (dip.dip_rows++ == 0) dip.dip_from = line;
      dip.dip_to = line;
    }
    if (dip.window.begin <= t && t <= dip.window.end) {
      if (dip.window_rows++ == 0) dip.window_from = line;
      dip.window_to = line;
    }
  }
  return dip;
}

std::string lines_text(int from, int to) {
  return "lines " + std::to_string(from) + " to " + std::to_string(to);
}

// --trim-to-dip: the rows of the dip and its margin.
void trim_to_dip(const std::vector<SelectableRow>& rows, float margin, std::vector<std::size_t>& kept,
                 std::string& description) {
  if (kept.empty()) return;
  const RowsDip dip = dip_of(rows, kept, margin);
  const DipWindow& window = dip.window;
  if (!window.found) {
    add(description, "no dip to trim to");
    return;
  }
  if (window.widened && window.kept == kept.size()) {
    add(description, "all " + std::to_string(kept.size()) + " rows: trimming keeps at least " +
                         std::to_string(TRIM_POINTS_MIN));
    return;
  }
  std::vector<std::size_t> trimmed;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (window.begin <= dip.t[k] && dip.t[k] <= window.end) trimmed.push_back(kept[k]);
  }
  add(description,
      "the dip and " + general_text(static_cast<double>(margin), 6) + " of its width on each side" +
          (window.widened ? ", widened to " + std::to_string(trimmed.size()) + " rows" : "") + ", lines " +
          std::to_string(rows[trimmed.front()].line) + " to " + std::to_string(rows[trimmed.back()].line));
  kept.swap(trimmed);
}

// The dip's rows before --every thins them, where it is that narrow.
void measure_thinned_dip(const std::vector<SelectableRow>& rows, const std::vector<std::size_t>& kept,
                         std::int32_t every, SelectionResult& result) {
  const RowsDip dip = dip_of(rows, kept, TRIM_MARGIN_DEFAULT);
  if (!dip.window.found || dip.dip_rows >= DIP_ROWS_PER_STEP * static_cast<std::size_t>(every)) return;
  result.thinned_dip_rows = static_cast<std::int32_t>(dip.dip_rows);
  result.thinned_dip_from = dip.dip_from;
  result.thinned_dip_to = dip.dip_to;
}

// The refusal of more rows than kav reads, with the options that keep the
// dip first: the dip's own rows, the rows around the lowest x, and only
// then every K-th row, which thins the dip with the rest.
ImportProblem too_many_rows(const std::vector<SelectableRow>& rows, const std::vector<std::size_t>& kept,
                            const ImportOptions& options, std::int32_t table_rows) {
  const std::size_t every = (kept.size() + MAX_POINTS - 1) / MAX_POINTS;
  const std::size_t every_total = options.every > 1 ? every * static_cast<std::size_t>(options.every) : every;
  std::vector<float> x(kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k) x[k] = rows[kept[k]].x;
  const int lowest_line = rows[kept[lowest_running_median(x)]].line;
  const bool all = kept.size() == static_cast<std::size_t>(table_rows);
  const RowsDip dip = dip_of(rows, kept, TRIM_MARGIN_DEFAULT);
  std::string message = std::to_string(kept.size()) + (all ? " rows" : " rows left") +
                        ", and kav reads at most " + std::to_string(MAX_POINTS) + " pairs: ";
  // The dip's rows, thinned less than the whole record would be.
  const std::size_t window_every = (dip.window_rows + MAX_POINTS - 1) / MAX_POINTS;
  if (!options.trim_margin && dip.window.found && window_every < every) {
    const std::string window = std::to_string(dip.window_rows) + " rows of the dip (" +
                               lines_text(dip.window_from, dip.window_to) + ")";
    message += window_every <= 1
                   ? "--trim-to-dip keeps the " + window
                   : "--trim-to-dip --every " +
                         std::to_string(window_every * static_cast<std::size_t>(std::max(options.every, 1))) +
                         " the " + window + ", every " + ordinal(static_cast<std::int32_t>(window_every)) +
                         " of them";
    message += ", ";
  }
  message += "--around-minimum " + std::to_string(MAX_POINTS) + " the " + std::to_string(MAX_POINTS) +
             " rows around the lowest x (line " + std::to_string(lowest_line) + "); --every " +
             std::to_string(every_total) + " keeps the whole record (every " +
             ordinal(static_cast<std::int32_t>(every_total)) + " row) but thins the dip alike";
  if (dip.window.found && dip.dip_rows < DIP_ROWS_PER_STEP * every) {
    message += ": " + std::to_string((dip.dip_rows + every - 1) / every) + " of its " +
               std::to_string(dip.dip_rows) + " rows (" + lines_text(dip.dip_from, dip.dip_to) +
               ") would be left";
  }
  return ImportProblem{rows[kept[MAX_POINTS]].line, 1, message};
}

}  // namespace

// Gives each position the median of the values around it and keeps the best position so far. In 9
// 9 0 9 9 6 5 6 9 the lone 0 has the median 9, while the 5 at position 6 has the median 6 and
// wins. An empty x returns 0, which is then no valid index.
std::size_t lowest_running_median(const std::vector<float>& x) {
  std::size_t lowest = 0;
  float lowest_median = 0.0f;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The reach is the same on both sides: 0 at either end, 1 next to it, 2 further in. The count
    // is therefore odd, and window[count / 2] is the true middle.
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
    measure_thinned_dip(rows, kept, options.every, result);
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
    result.problem = too_many_rows(rows, kept, options, table_rows);
    return result;
  }
  result.taken = std::move(kept);
  return result;
}

}  // namespace kav::import
