// SPDX-License-Identifier: MIT
#include "import/table_pipeline.h"

#include <algorithm>

#include "import/column_choice.h"
#include "import/row_reading.h"
#include "import/series_making.h"
#include "import/table_layout.h"

namespace kav::import::detail {

namespace {

// What --skip or --header-line pass over, before any line is read.
std::optional<ImportProblem> skip_lines(const TableLines& lines, const ImportOptions& options,
                                        TableLayout& layout, ImportedSeries& series) {
  layout.search_after = std::max({0, options.skip_lines, options.header_line});
  series.skipped_lines = std::max({0, options.skip_lines, options.header_line - 1});
  series.skipped_by = options.skip_lines >= 0 ? "--skip " + std::to_string(options.skip_lines)
                                              : "--header-line " + std::to_string(options.header_line);
  if (layout.search_after > lines.count()) {
    return ImportProblem{0, 0, "the table has only " + plural(lines.count(), "line", "lines")};
  }
  return std::nullopt;
}

// More than half the rows without a value in t or x: the columns taken are
// likelier not the ones meant (metadata beside the data, a sparse column)
// than a record with gaps, unless --drop-missing says it is one.
std::optional<ImportProblem> most_rows_dropped(const ImportOptions& options, const ImportedSeries& series) {
  if (options.drop_missing || series.dropped * 2L <= static_cast<long>(series.rows)) return std::nullopt;
  const auto column = [](int number, const std::string& name) {
    return std::to_string(number) + (name.empty() ? "" : " (" + name.substr(0, 40) + ")");
  };
  return ImportProblem{series.first_dropped_line, 1,
                       std::to_string(series.dropped) + " of the " + plural(series.rows, "row", "rows") +
                           " lack a value in t or x, columns " + column(series.t_column, series.t_name) +
                           " and " + column(series.x_column, series.x_name) +
                           ", the first here: are they the columns meant? --columns names others; "
                           "--drop-missing drops those rows all the same"};
}

// The stages up to the rows, then `then` on the rows read.
template <typename Then>
std::optional<ImportProblem> read_rows_then(const TableText& text, const ImportOptions& options,
                                            ImportedSeries& series, Then then) {
  series = ImportedSeries{};
  series.encoding = text.encoding();
  series.time_unit = options.time_unit;
  TableLines lines(text);
  TableLayout layout;
  if (auto problem = skip_lines(lines, options, layout, series)) return problem;
  if (auto problem = recognise_layout(lines, options, layout, series)) return problem;
  if (auto problem = choose_columns(lines, options, layout, series)) return problem;

  RowReader reader(lines, options, layout, series);
  // Whether t holds time stamps: as the first row has it.
  ColumnReading reading;
  if (auto problem = reader.first_t_kind(reading.t_kind)) return problem;
  const bool t_is_time = reading.t_kind != StampKind::none;
  if (series.t_span > 1 && !t_is_time) {
    return ImportProblem{layout.start, 1,
                         "--columns " + series.t_name +
                             " joins cells that make no time stamp: a date and its "
                             "time of day side by side, as Date+Time"};
  }
  series.time_stamps = t_is_time;
  series.times_of_day = reading.t_kind == StampKind::time_of_day;
  if (t_is_time && (options.time_offset == ImportOptions::Offset::automatic ||
                    options.time_offset == ImportOptions::Offset::value)) {
    return ImportProblem{0, 0,
                         "--time-offset is for numbers: time stamps are already written as the time since "
                         "the first one"};
  }
  series.first_row_line = layout.rows_from;
  if (auto problem = reader.survey(reading)) return problem;
  if (auto problem = reader.read_rows(reading)) return problem;
  if (auto problem = most_rows_dropped(options, series)) return problem;
  if (reader.rows().empty() && reader.rows_counted_only() == 0) {
    return ImportProblem{0, 0,
                         "no rows left: all " + plural(series.dropped, "row lacks", "rows lack") +
                             " a value in column " + std::to_string(series.t_column) + " (t) or " +
                             std::to_string(series.x_column) + " (x)"};
  }
  return then(reader);
}

}  // namespace

std::optional<ImportProblem> read_table_text(const TableText& text, const ImportOptions& options,
                                             ImportedSeries& series) {
  return read_rows_then(text, options, series, [&](RowReader& reader) {
    return make_series(reader.rows(), reader.texts(), options, series);
  });
}

std::optional<ImportProblem> read_table_rows(const TableText& text, const ImportOptions& options,
                                             ImportedSeries& series, std::vector<StoredRow>& rows,
                                             RowTexts& texts) {
  return read_rows_then(text, options, series, [&](RowReader& reader) -> std::optional<ImportProblem> {
    rows = reader.take_rows();
    texts = reader.take_texts();
    return std::nullopt;
  });
}

}  // namespace kav::import::detail
