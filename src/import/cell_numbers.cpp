// SPDX-License-Identifier: MIT
#include "import/cell_numbers.h"

#include "common/capacity.h"
#include "import/number_cause.h"
#include "import/precision_check.h"
#include "import/table_lines.h"
#include "import/table_number.h"

namespace kav::import::detail {

std::string cell_message(const TableNumber& number, std::string_view cell, int column_number,
                         Delimiter delimiter, std::optional<DecimalMark> given_mark) {
  const std::string where = " in column " + std::to_string(column_number);
  switch (number.status) {
    case TableNumber::Status::number:
      break;
    case TableNumber::Status::empty:
      return "empty cell" + where + ": kav would read no value there and pair every later value wrongly (" +
             std::string(KEPT_MISSING) + ")";
    case TableNumber::Status::not_a_number: {
      const std::string cause = given_mark == DecimalMark::point && is_table_number(cell, true)
                                    ? "a decimal comma, which --decimal-mark point does not read"
                                    : likely_cause(cell, reads_decimal_comma(delimiter, given_mark));
      return "not a number" + where + ": " + quoted(cell) + (cause.empty() ? "" : " (" + cause + ")");
    }
    case TableNumber::Status::not_finite:
      return "not a finite number" + where + ": " + quoted(cell) + " (kav reads only finite numbers" +
             (is_missing_value(cell) ? "; " + std::string(KEPT_MISSING) : std::string()) + ")";
    case TableNumber::Status::out_of_range:
      return "too large for a single-precision number" + where + ": " + quoted(cell) +
             " (the largest is 3.4028235E+38)";
    case TableNumber::Status::underflow:
      return "too small for a single-precision number" + where + ": " + quoted(cell) + " (kav would read 0)";
    case TableNumber::Status::too_long:
      return "number too long" + where + ": kav reads at most " + std::to_string(VALUE_FIELD_CAPACITY) +
             " characters for one value";
  }
  return "not a number" + where;
}

std::string time_text(const TimeSpan& span, TimeUnit unit) {
  static constexpr std::int64_t SECONDS_PER_UNIT[] = {1, 60, 3600, 86400};
  const std::int64_t per_unit = SECONDS_PER_UNIT[static_cast<int>(unit)];
  std::string text = span.negative ? "-" : "";
  // The remainder in nanoseconds stays below a day's, 8.64e13.
  const auto d = static_cast<std::uint64_t>(per_unit) * 1000000000u;
  const std::string whole = std::to_string(span.seconds / per_unit);
  text += whole;
  auto remainder = static_cast<std::uint64_t>(span.seconds % per_unit) * 1000000000u +
                   static_cast<std::uint64_t>(span.nanoseconds);
  if (remainder == 0) return text;
  text += '.';
  int significant = whole == "0" ? 0 : static_cast<int>(whole.size());
  while (remainder != 0 && significant < 17) {
    remainder *= 10;
    const auto digit = static_cast<char>('0' + remainder / d);
    remainder %= d;
    text += digit;
    if (significant > 0 || digit != '0') ++significant;
  }
  return text;
}

std::optional<ImportProblem> CellNumbers::time_of(int line, const Cell& cell, std::string& text,
                                                  ImportedSeries& series) {
  if (series.time_origin_line == 0) {
    series.time_origin = cell.text;
    series.time_origin_line = line;
  }
  if (reading_.t_kind == StampKind::time_of_day) {
    const std::optional<TimeOfDay> time = read_time_of_day(cell.text);
    if (!time) {
      return ImportProblem{line, cell.column,
                           "not a time of day in column " + std::to_string(series.t_column) + ": " +
                               quoted(cell.text) + " (the column starts with times of day" +
                               (cell.text.find(":60") != std::string_view::npos
                                    ? "; a second of 60 is a leap second only with its date"
                                    : "") +
                               ")"};
    }
    const std::optional<TimeSpan> since = times_of_day_.add(*time, line);
    if (!since) return ImportProblem{line, cell.column, times_of_day_.problem()};
    series.days_added = times_of_day_.days_added();
    series.first_day_line = times_of_day_.first_day_line();
    text = time_text(*since, options_.time_unit);
    return std::nullopt;
  }
  const std::optional<TimeStamp> stamp = reading_.t_kind == StampKind::dated
                                             ? read_date_time(cell.text, reading_.date_order)
                                             : read_time_stamp(cell.text);
  if (!stamp) {
    const std::string fault = time_stamp_fault(cell.text);
    return ImportProblem{line, cell.column,
                         "not a time stamp in column " + std::to_string(series.t_column) + ": " +
                             quoted(cell.text) + " (the column starts with time stamps" +
                             (fault.empty() ? "" : "; " + fault) + ")"};
  }
  if (!origin_) origin_ = stamp;
  if (stamp->zoned != origin_->zoned) {
    return ImportProblem{
        line, cell.column,
        std::string(stamp->zoned ? "a time stamp with a zone" : "a time stamp without a zone") +
            " where the first (line " + std::to_string(series.time_origin_line) + ") has " +
            (origin_->zoned ? "one" : "none") + ": " + quoted(cell.text)};
  }
  text = time_text(time_between(*origin_, *stamp), options_.time_unit);
  return std::nullopt;
}

TableNumber CellNumbers::number_of(std::string_view cell, const ColumnReading::Grouping& grouping,
                                   bool decimal_comma) const {
  if (grouping.grouped) {
    const GroupedNumber grouped = read_grouped_number(cell, grouping.mark);
    if (grouped.grouped) return read_table_number(grouped.text(), false);
  }
  return read_table_number(cell, decimal_comma);
}

std::optional<ImportProblem> CellNumbers::convert(int line, const RowCells& row, StoredRow& stored,
                                                  RowTexts& texts, ImportedSeries& series) {
  stored.line = line;
  const bool decimal_comma = reads_decimal_comma(series.delimiter, options_.decimal_mark);
  const bool t_is_time = reading_.t_kind != StampKind::none;
  std::string t_text;
  if (t_is_time) {
    if (auto problem = time_of(line, row.t, t_text, series)) return problem;
  }
  const TableNumber t =
      t_is_time ? read_table_number(t_text, false) : number_of(row.t.text, reading_.t, decimal_comma);
  if (t.status != TableNumber::Status::number) {
    return ImportProblem{
        line, row.t.column,
        cell_message(t, row.t.text, series.t_column, series.delimiter, options_.decimal_mark)};
  }
  const TableNumber x = number_of(row.x.text, reading_.x, decimal_comma);
  if (x.status != TableNumber::Status::number) {
    return ImportProblem{
        line, row.x.column,
        cell_message(x, row.x.text, series.x_column, series.delimiter, options_.decimal_mark)};
  }
  stored.t = t.value;
  stored.x = x.value;
  stored.t_exact = written_value(t.text());
  stored.t_text = texts.keep(t.text());
  stored.t_length = static_cast<std::uint16_t>(t.length);
  stored.x_text = texts.keep(x.text());
  stored.x_length = static_cast<std::uint16_t>(x.length);
  const std::string_view written = row.t.text.substr(0, 64);
  stored.t_cell = texts.keep(written);
  stored.t_cell_length = static_cast<std::uint16_t>(written.size());
  return std::nullopt;
}

}  // namespace kav::import::detail
