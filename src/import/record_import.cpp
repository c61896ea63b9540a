// SPDX-License-Identifier: MIT
#include "import/record_import.h"

#include "common/memory_streams.h"
#include "import/decimal_offset.h"
#include "import/series_making.h"
#include "import/series_text.h"

namespace kav::import {

ImportOptions layout_options(const ImportOptions& options) {
  ImportOptions layout = options;
  layout.first_rows = 0;
  layout.around_minimum = 0;
  layout.trim_margin.reset();
  layout.detrend = false;
  layout.every = 0;
  layout.range_low.reset();
  layout.range_high.reset();
  return layout;
}

void window_series_text(const ImportedRecord& record, std::size_t first, std::size_t last, std::size_t every,
                        const ImportOptions& options, WindowSeries& window) {
  window.text.clear();
  window.offset.clear();
  window.problem.reset();
  // The rows --range T1:T2 keeps are these (t does not decrease); the
  // series stage then thins and offsets them as it does for kav-import.
  window.rows.assign(record.rows.begin() + static_cast<std::ptrdiff_t>(first),
                     record.rows.begin() + static_cast<std::ptrdiff_t>(last + 1));
  ImportOptions chosen = layout_options(options);
  chosen.every = every > 1 ? static_cast<std::int32_t>(every) : 0;
  if (auto problem = detail::make_series(window.rows, record.texts, chosen, *window.series)) {
    window.problem = problem;
    return;
  }
  MemoryOutput bytes;
  write_series_text(bytes, *window.series);
  window.text = bytes.text();
  window.offset = window.series->time_offset;
}

std::string add_decimal(std::string_view value, std::string_view offset) {
  if (offset.empty()) return std::string(value);
  // value + offset = value - (-offset).
  std::string negated;
  if (offset.front() == '-' || offset.front() == '+') {
    negated = (offset.front() == '-' ? "" : "-") + std::string(offset.substr(1));
  } else {
    negated = "-" + std::string(offset);
  }
  const std::optional<std::string> sum = subtract_decimal(value, negated);
  return sum ? *sum : std::string(value);
}

}  // namespace kav::import
