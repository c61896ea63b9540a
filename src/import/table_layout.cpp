// SPDX-License-Identifier: MIT
// The recognisers of a table's layout, tried in their order: the first that
// recognises the table from its first significant line reads its layout.
#include "import/table_layout.h"

#include <iterator>

namespace kav::import::detail {

namespace {

bool starts_an_object(const TableLines& lines, int first) {
  if (first == 0) return false;
  const std::string_view text = lines.line(first);
  return text[first_non_blank(text)] == '{';
}

bool any_table(const TableLines&, int) {
  return true;
}

std::optional<ImportProblem> read_delimited_layout(TableLines& lines, const ImportOptions& options,
                                                   TableLayout& layout, ImportedSeries& series) {
  if (auto problem = find_numeric_run(lines, options, layout, series)) return problem;
  if (auto problem = read_header(lines, options, layout, series)) return problem;
  find_data_beside_metadata(lines, options, layout, series);
  find_start_and_increment_columns(lines, layout, series);
  return std::nullopt;
}

struct LayoutRecogniser {
  // Whether the layout is the table's, from its first significant line (0:
  // the table has none).
  bool (*recognises)(const TableLines& lines, int first);
  std::optional<ImportProblem> (*read)(TableLines& lines, const ImportOptions& options, TableLayout& layout,
                                       ImportedSeries& series);
};

// The last one takes every table.
constexpr LayoutRecogniser RECOGNISERS[] = {
    {starts_an_object, read_json_layout},
    {is_sample_numbered, read_sample_numbered_layout},
    {any_table, read_delimited_layout},
};

}  // namespace

std::optional<ImportProblem> recognise_layout(TableLines& lines, const ImportOptions& options,
                                              TableLayout& layout, ImportedSeries& series) {
  const int first = lines.next_significant(layout.search_after, false);
  for (const LayoutRecogniser& recogniser : RECOGNISERS) {
    if (recogniser.recognises(lines, first)) return recogniser.read(lines, options, layout, series);
  }
  return std::nullopt;
}

}  // namespace kav::import::detail
