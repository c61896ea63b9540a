// SPDX-License-Identifier: MIT
// The layout stage: where a table's rows are and what the lines above them
// are (metadata, names, units), found by the first of a set of recognisers
// that takes the table (JSON lines; delimited text with its header). A new
// layout is a new recogniser in table_layout.cpp's list.
//
// What it finds goes to the series' summary fields (delimiter, names and
// units lines, the header, metadata and comment lines counted) and to the
// TableLayout below, which the later stages read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/imported_series.h"
#include "import/table_lines.h"

namespace kav::import::detail {

// A key of a JSON lines table's first object, and what its value is.
struct JsonKey {
  std::string key;
  bool number = false;      // a number
  bool time_stamp = false;  // a string holding a time stamp
};

struct TableLayout {
  int search_after = 0;            // lines up to this one are skipped unread
  int start = 0;                   // the first row's line
  int rows_from = 0;               // where rows are read: the first row, or a line before it with a fault
  int cell_count = 0;              // cells of the first row, or keys of the first object
  int data_from = 0;               // the first column of data beside columns of metadata; 0: none
  std::vector<JsonKey> json_keys;  // JSON lines: the first object's keys, in order
  // A sample-numbered export: t = sample_start + n × sample_increment, as
  // the header writes them (empty: not one), n the row's number from 0 where
  // the rows hold one value each, else the sample number in the t column.
  std::string sample_start, sample_increment;
  int sample_start_line = 0, sample_increment_line = 0;
  bool one_value_a_line = false;
};

// Finds the layout of the table in `lines` past layout.search_after (set by
// the caller), or the problem that leaves it without rows.
std::optional<ImportProblem> recognise_layout(TableLines& lines, const ImportOptions& options,
                                              TableLayout& layout, ImportedSeries& series);

// The recognisers' readers (one file each).
// JSON lines: each line one object; the first one's keys name the columns.
std::optional<ImportProblem> read_json_layout(TableLines& lines, const ImportOptions& options,
                                              TableLayout& layout, ImportedSeries& series);
// A sample-numbered export (sample_numbered.cpp): one value a line, below a
// header giving the start and the increment of t.
bool is_sample_numbered(const TableLines& lines, int first);
std::optional<ImportProblem> read_sample_numbered_layout(TableLines& lines, const ImportOptions& options,
                                                         TableLayout& layout, ImportedSeries& series);
// The start and increment of t in a names line, their values under them in
// the units line (an oscilloscope's "X,CH1,Start,Increment," over
// "Sequence,Volt,-5.0e-04,1.0e-06"), for a t column of sample numbers.
void find_start_and_increment_columns(const TableLines& lines, TableLayout& layout, ImportedSeries& series);
// Delimited text: the numeric run of rows and its delimiter (delimited_run.cpp), then the header above
// it (table_header.cpp).
std::optional<ImportProblem> find_numeric_run(TableLines& lines, const ImportOptions& options,
                                              TableLayout& layout, ImportedSeries& series);
std::optional<ImportProblem> read_header(const TableLines& lines, const ImportOptions& options,
                                         TableLayout& layout, ImportedSeries& series);
// Columns of metadata beside the data (metadata_columns.cpp): where the
// first columns hold keys and values above empty cells, layout.data_from
// is the first column with a number in every row.
void find_data_beside_metadata(const TableLines& lines, const ImportOptions& options, TableLayout& layout,
                               ImportedSeries& series);

}  // namespace kav::import::detail
