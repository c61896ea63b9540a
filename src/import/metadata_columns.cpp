// SPDX-License-Identifier: MIT
// Metadata beside the data, as some oscilloscopes write a capture: the
// first columns hold keys and values ("Record Length,200") in the first
// rows and are empty below them, and the last columns hold t and x in
// every row:
//   Record Length,200,,-1.000000e-01,-0.00000,
//   Sample Interval,1.00E-03,,-9.900000e-02,-0.00000,
//   ,,,-9.800000e-02,-0.00001,
// t and x are then the first two columns with a number in every row
// (columns 4 and 5 here), and the reason the summary gives says that the
// columns before them hold metadata. The shape is certain only where a
// column before the data holds a word (a key) and every column before it
// is empty in some row; a column that holds numbers with a few empty cells
// is data with missing values, and is left to the rows stage.
#include <algorithm>
#include <memory>
#include <vector>

#include "import/ascii_text.h"
#include "import/number_cause.h"
#include "import/table_layout.h"

namespace kav::import::detail {

namespace {

struct ColumnShape {
  bool number_in_every_row = true;
  bool key_somewhere = false;  // a word that is not a missing value
};

}  // namespace

void find_data_beside_metadata(const TableLines& lines, const ImportOptions& options, TableLayout& layout,
                               ImportedSeries& series) {
  if (options.t_column || series.json_lines || series.delimiter == Delimiter::blanks ||
      layout.cell_count < 3) {
    return;
  }
  const Delimiter delimiter = series.delimiter;
  std::vector<ColumnShape> shapes(static_cast<std::size_t>(layout.cell_count));
  int most_empty_first = 0;  // the most empty cells a row starts with
  const auto cells = std::make_unique<LineCells>();
  for (int line = layout.start; line > 0; line = lines.next_significant(line, true)) {
    if (cells->split(lines.line(line), delimiter) != LineCells::Status::split ||
        cells->count() != layout.cell_count) {
      break;
    }
    for (int i = 0; i < cells->count(); ++i) {
      ColumnShape& shape = shapes[static_cast<std::size_t>(i)];
      const std::string_view text = (*cells)[i].text;
      if (!is_numeric_cell(text, delimiter)) shape.number_in_every_row = false;
      if (!text.empty() && is_ascii_letter(text.front()) && !is_numeric_cell(text, delimiter) &&
          !is_missing_value(text)) {
        shape.key_somewhere = true;
      }
    }
    int empty = 0;
    while (empty < cells->count() && (*cells)[empty].text.empty() && !(*cells)[empty].quoted) ++empty;
    most_empty_first = std::max(most_empty_first, empty);
  }
  // The first two columns with a number in every row, from 1.
  int first = 0, second = 0;
  for (int i = 0; i < layout.cell_count && second == 0; ++i) {
    if (!shapes[static_cast<std::size_t>(i)].number_in_every_row) continue;
    if (first == 0) {
      first = i + 1;
    } else {
      second = i + 1;
    }
  }
  // Every column before the data is empty in some row: the block ends.
  if (first <= 1 || second == 0 || most_empty_first < first - 1) return;
  bool keys = false;
  for (int i = 0; i + 1 < first; ++i) keys = keys || shapes[static_cast<std::size_t>(i)].key_somewhere;
  if (!keys) return;
  layout.data_from = first;
}

}  // namespace kav::import::detail
