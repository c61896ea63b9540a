// SPDX-License-Identifier: MIT
// The layout of JSON lines: the rows start at the first object, and its
// keys name the columns (which of them hold numbers or time stamps is kept
// for the column choice).
#include "import/iso_time.h"
#include "import/json_line.h"
#include "import/table_layout.h"

namespace kav::import::detail {

std::optional<ImportProblem> read_json_layout(TableLines& lines, const ImportOptions&, TableLayout& layout,
                                              ImportedSeries& series) {
  series.json_lines = true;
  layout.start = lines.next_significant(layout.search_after, false);
  layout.rows_from = layout.start;
  JsonLine json;
  if (!json.parse(lines.line(layout.start)))
    return ImportProblem{layout.start, json.problem_column, json.problem};
  for (const JsonMember& member : json.members) {
    const bool number = member.kind == JsonMember::Kind::number;
    const bool time_stamp = member.kind == JsonMember::Kind::string && is_time_stamp(member.value);
    layout.json_keys.push_back(JsonKey{member.key, number, time_stamp});
  }
  layout.cell_count = static_cast<int>(layout.json_keys.size());
  return std::nullopt;
}

}  // namespace kav::import::detail
