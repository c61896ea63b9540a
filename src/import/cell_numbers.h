// SPDX-License-Identifier: MIT
// The cells stage: a row's t and x cells made into the numbers kav reads,
// each kept as the table writes it (a decimal comma made a point, digit
// groups joined where the evidence stage found them); a time stamp in t
// made into the time since the first row's stamp, in the unit asked for
// (a time of day into the time since the first row's, a day added past
// midnight). A cell that is not a usable number is refused with its cause.
//
// Example: with the first stamp 2024-03-04T10:00:00, the cell
// 2024-03-04T10:01:30.5 gives t = 90.5 (seconds), or 1.5083333333333333 in
// minutes; under a decimal comma, "1.000" in a grouped column gives 1000.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import/column_evidence.h"
#include "import/imported_series.h"
#include "import/iso_time.h"
#include "import/time_of_day.h"

namespace kav::import::detail {

// The chosen cells of one row, from a table line or a JSON object.
struct RowCells {
  Cell t, x;
  bool t_missing = false, x_missing = false;  // no key (JSON) or null
};

// The texts of the rows read, one after the other.
class RowTexts {
 public:
  std::uint32_t keep(std::string_view text) {
    const auto at = static_cast<std::uint32_t>(arena_.size());
    arena_.append(text);
    return at;
  }
  std::string_view kept(std::uint32_t at, std::uint16_t length) const {
    return std::string_view(arena_).substr(at, length);
  }

 private:
  std::string arena_;
};

// A row as stored for the selection: its line, its values as kav reads
// them, and the texts written (kept in RowTexts).
struct StoredRow {
  int line = 0;
  float t = 0.0f, x = 0.0f;
  long double t_exact = 0.0L;
  std::uint32_t t_text = 0, x_text = 0, t_cell = 0;
  std::uint16_t t_length = 0, x_length = 0, t_cell_length = 0;
};

// The message for a cell of a chosen column that is not a usable number;
// `given_mark` is --decimal-mark's.
std::string cell_message(const TableNumber& number, std::string_view cell, int column_number,
                         Delimiter delimiter, std::optional<DecimalMark> given_mark = std::nullopt);

// Seconds (or the unit) between two stamps as decimal text: exact for
// seconds, 17 significant digits otherwise.
std::string time_text(const TimeSpan& span, TimeUnit unit);

class CellNumbers {
 public:
  CellNumbers(const ImportOptions& options, const ColumnReading& reading)
      : options_(options), reading_(reading) {}

  // The row's numbers into `stored`, their texts into `texts`; the first
  // stamp becomes the series' time origin.
  std::optional<ImportProblem> convert(int line, const RowCells& row, StoredRow& stored, RowTexts& texts,
                                       ImportedSeries& series);

 private:
  // The t of a row of time stamps, as decimal text.
  std::optional<ImportProblem> time_of(int line, const Cell& cell, std::string& text, ImportedSeries& series);

  // A cell of a number column as read_table_number takes it.
  TableNumber number_of(std::string_view cell, const ColumnReading::Grouping& grouping,
                        bool decimal_comma) const;

  const ImportOptions& options_;
  const ColumnReading reading_;
  std::optional<TimeStamp> origin_;
  TimeOfDayColumn times_of_day_;
};

}  // namespace kav::import::detail
