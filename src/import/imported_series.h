// SPDX-License-Identifier: MIT
// What an import gives: the pairs taken, each number's text as the table
// writes it, and what was read, skipped and decided on the way (the summary
// line and the warnings are made from it); or the problem that refuses the
// table, with its line and column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/capacity.h"
#include "import/import_options.h"
#include "import/table_cells.h"
#include "import/table_number.h"
#include "import/table_text.h"

namespace kav::import {

// Where and why the table cannot be converted. line 0: the table as a whole.
struct ImportProblem {
  int line = 0;
  int column = 0;
  std::string message;
};

struct ImportedSeries {
  TableNumber t[MAX_POINTS];
  TableNumber x[MAX_POINTS];
  int line[MAX_POINTS] = {};         // the table line of each pair
  std::vector<std::string> t_cells;  // each pair's t cell as the table writes it
  std::int32_t count = 0;            // pairs taken, 0 < count <= MAX_POINTS

  std::int32_t rows = 0;     // rows in the table, taken or not
  std::int32_t dropped = 0;  // rows dropped for a missing value
  int first_dropped_line = 0;
  // The most rows dropped one after the other, and their first and last lines.
  std::int32_t dropped_run = 0;
  int dropped_run_from = 0, dropped_run_to = 0;
  std::string selection;   // how rows were chosen, when not all were: "every 4th row"
  std::int32_t every = 0;  // --every K: K
  // --every K thinned a dip found narrower than 8 × K rows: the rows of the
  // dip before the thinning and its lines (0: no such dip).
  std::int32_t thinned_dip_rows = 0;
  int thinned_dip_from = 0, thinned_dip_to = 0;
  int skipped_lines = 0;   // lines skipped by --skip or before --header-line
  std::string skipped_by;  // "--skip 2", "--header-line 3"
  int header_lines = 0;    // names, units and metadata lines together
  int metadata_lines = 0;
  int comment_lines = 0;
  int trailer_lines = 0;
  int names_line = 0, units_line = 0;  // 0: none
  int index_names_line = 0;            // pandas's line naming the index alone, under names in levels; 0: none
  int first_row_line = 0;
  bool numeric_header = false;  // the names line holds column numbers
  TextEncoding encoding = TextEncoding::utf8;
  bool gzip = false;  // the file was gzip-compressed
  bool json_lines = false;
  bool json_array = false;  // the JSON lines were the objects of an array
  Delimiter delimiter = Delimiter::blanks;
  int t_column = 0, x_column = 0;  // from 1
  int t_span = 1;                  // cells of t from t_column on: a date, its time of day, AM or PM
  std::string t_name, x_name;      // their names in the names line, if any
  std::string t_unit, x_unit;      // their units, if a units line gives them
  int index_column = 0;            // an index column skipped, 0: none
  int passed_column = 0;           // a column before t with digits in it, passed over; 0: none
  std::string passed_cell;         // its cell in the first row
  std::string reason;              // why these columns: "the first two columns of numbers"
  bool t_from_samples = false;     // t = start + n × increment from the header

  bool time_stamps = false;                // t was a column of time stamps (or of times of day)
  bool times_of_day = false;               // of times of day without a date
  int days_added = 0, first_day_line = 0;  // times of day: days added past midnight, the first where
  std::string date_order_said;             // how the dates told their order, when they did
  TimeUnit time_unit = TimeUnit::seconds;
  std::string time_origin;  // the first stamp, as written
  int time_origin_line = 0;
  std::string time_offset;  // subtracted from every t, as written; empty: none
  // Single precision does not hold t as written, and no offset was given:
  // the import looked for a round one (time_offset, or empty where none helps).
  bool time_offset_needed = false;
};

// The first pair of equal t values (as the table writes them, exactly), if
// any: the lines of both and how many t values occur more than once.
struct DuplicateTimes {
  int count = 0;  // distinct t values that occur more than once
  int first_line = 0, second_line = 0;
  std::string_view text;  // the t of the first such pair, as written
};
DuplicateTimes find_duplicate_times(const ImportedSeries& series);

}  // namespace kav::import
