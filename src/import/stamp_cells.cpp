// SPDX-License-Identifier: MIT
#include "import/stamp_cells.h"

#include "import/date_order.h"
#include "import/iso_time.h"
#include "import/table_number.h"
#include "import/time_of_day.h"

namespace kav::import {

StampKind stamp_kind(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return StampKind::none;
  if (is_time_stamp(text)) return StampKind::iso;
  if (date_orders_of(text) != 0) return StampKind::dated;
  if (read_time_of_day(text)) return StampKind::time_of_day;
  return StampKind::none;
}

std::string_view joined_cells(const LineCells& cells, int index, int span, std::string& buffer) {
  if (span == 1) return cells[index].text;
  buffer.clear();
  for (int k = 0; k < span; ++k) {
    if (k > 0) buffer += ' ';
    buffer.append(cells[index + k].text);
  }
  return buffer;
}

int stamp_span(const LineCells& cells, int index, std::string& buffer) {
  const std::string_view first = cells[index].text;
  if (first.empty() || first.front() < '0' || first.front() > '9' || is_table_number(first, true)) return 0;
  // The longest reading first: a date alone, then its time, then AM or PM.
  for (int span = STAMP_CELLS_MOST; span > 1; --span) {
    if (index + span > cells.count()) continue;
    if (stamp_kind(joined_cells(cells, index, span, buffer)) != StampKind::none) return span;
  }
  return stamp_kind(first) != StampKind::none ? 1 : 0;
}

}  // namespace kav::import
