// SPDX-License-Identifier: MIT
// The layout of JSON lines: the rows start at the first object, and its
// keys name the columns (which of them hold numbers or time stamps is kept
// for the column choice, a key null in the first object judged by its first
// value after it).
#include <vector>

#include "import/iso_time.h"
#include "import/json_line.h"
#include "import/table_layout.h"

namespace kav::import::detail {

namespace {

bool is_number(const JsonMember& member) {
  return member.kind == JsonMember::Kind::number;
}

bool is_stamp(const JsonMember& member) {
  return member.kind == JsonMember::Kind::string && is_time_stamp(member.value);
}

}  // namespace

std::optional<ImportProblem> read_json_layout(TableLines& lines, const ImportOptions&, TableLayout& layout,
                                              ImportedSeries& series) {
  series.json_lines = true;
  layout.start = lines.next_significant(layout.search_after, false);
  layout.rows_from = layout.start;
  JsonLine json;
  if (!json.parse(lines.line(layout.start)))
    return ImportProblem{layout.start, json.problem_column, json.problem};
  // A key whose value is null in the first object is judged by its first
  // value in the objects after it.
  std::vector<std::size_t> unknown;
  for (const JsonMember& member : json.members) {
    if (member.kind == JsonMember::Kind::null) unknown.push_back(layout.json_keys.size());
    layout.json_keys.push_back(JsonKey{member.key, is_number(member), is_stamp(member)});
  }
  for (int line = lines.next_significant(layout.start, true); line > 0 && !unknown.empty();
       line = lines.next_significant(line, true)) {
    if (!json.parse(lines.line(line))) break;
    std::erase_if(unknown, [&](std::size_t k) {
      JsonKey& key = layout.json_keys[k];
      const JsonMember* member = json.find(key.key);
      if (member == nullptr || member->kind == JsonMember::Kind::null) return false;
      key.number = is_number(*member);
      key.time_stamp = is_stamp(*member);
      return true;
    });
  }
  layout.cell_count = static_cast<int>(layout.json_keys.size());
  return std::nullopt;
}

}  // namespace kav::import::detail
