// SPDX-License-Identifier: MIT
// A sample-numbered export: one value a line, with the time of the first
// sample and the step between samples in the header, as some oscilloscopes
// and data-acquisition programs write a channel:
//   Start: 12.5
//   Increment: 0.002
//   Samples: 200
//
//   0.9999
//   0.9998
// The value on the n-th row (from 0) is x at t = start + n × increment,
// computed exactly on the decimal texts. A header line is a key and a
// number, the key ended by ':' or '=' or by the delimiter (a tab, comma or
// semicolon) or the last blank; the keys read, case-blind, are
//   start:     start, x0, t0, xstart, start time
//   increment: increment, xincrement, delta_x, dt, sample interval, time step
// The layout is taken only where both stand above a run of three lines of
// one number each and no line above the run holds two numbers (a row of
// another layout); a header that gives either twice with other values is
// refused naming both.
//
// An oscilloscope may also write the start and increment as columns of its
// names line, their values in the units line, over a column of sample
// numbers:
//   X,CH1,Start,Increment,
//   Sequence,Volt,-5.000000e-04,1.000000e-06
//   0,1.94e+00,,
// There the column choice takes t = start + n × increment for the sample
// number n of the t column, where it counts 0, 1, 2 ... (column_choice.h).
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "import/ascii_text.h"
#include "import/table_layout.h"
#include "import/table_number.h"

namespace kav::import::detail {

namespace {

constexpr std::string_view START_KEYS[] = {"start", "x0", "t0", "xstart", "start time"};
constexpr std::string_view INCREMENT_KEYS[] = {"increment", "xincrement",      "delta_x",
                                               "dt",        "sample interval", "time step"};

bool is_one_of(std::string_view key, const std::string_view* begin, const std::string_view* end) {
  return std::any_of(begin, end, [key](std::string_view known) { return equal_ignoring_case(key, known); });
}

std::string_view trimmed(std::string_view text) {
  text.remove_prefix(first_non_blank(text));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A line holding one number and nothing else.
bool one_number(std::string_view line) {
  return is_table_number(trimmed(line), false);
}

// A header line as a key and its value: split at ':' or '=', else at the
// first tab, comma or semicolon, else at the last blank.
struct KeyValue {
  std::string_view key, value;
};
KeyValue key_value(std::string_view line) {
  std::size_t at = line.find_first_of(":=");
  if (at == std::string_view::npos) at = line.find_first_of("\t,;");
  if (at == std::string_view::npos) at = trimmed(line).empty() ? at : line.find_last_of(' ');
  if (at == std::string_view::npos) return {};
  std::string_view value = trimmed(line.substr(at + 1));
  // A trailing delimiter after the value ("Start,12.5,").
  while (!value.empty() && (value.back() == ',' || value.back() == ';'))
    value = trimmed(value.substr(0, value.size() - 1));
  return {trimmed(line.substr(0, at)), value};
}

struct HeaderValue {
  std::string text;
  int line = 0;
};

// The first line of a run of three lines of one number each, from `first`; 0: none.
int run_of_single_numbers(const TableLines& lines, int first) {
  for (int line = first; line > 0; line = lines.next_significant(line, false)) {
    if (!one_number(lines.line(line))) continue;
    const int second = lines.next_significant(line, false);
    const int third = second > 0 ? lines.next_significant(second, false) : 0;
    if (third > 0 && one_number(lines.line(second)) && one_number(lines.line(third))) return line;
  }
  return 0;
}

}  // namespace

bool is_sample_numbered(const TableLines& lines, int first) {
  if (first == 0) return false;
  const int run = run_of_single_numbers(lines, first);
  if (run == 0) return false;
  bool start = false, increment = false;
  const auto cells = std::make_unique<LineCells>();
  for (int line = first; line > 0 && line < run; line = lines.next_significant(line, false)) {
    // A line with two numbers above the run is a row of another layout.
    if (numeric_columns(lines.line(line), Delimiter::blanks, *cells, nullptr, nullptr) >= 2) return false;
    const KeyValue pair = key_value(lines.line(line));
    if (!is_table_number(pair.value, false)) continue;
    start = start || is_one_of(pair.key, std::begin(START_KEYS), std::end(START_KEYS));
    increment = increment || is_one_of(pair.key, std::begin(INCREMENT_KEYS), std::end(INCREMENT_KEYS));
  }
  return start && increment;
}

std::optional<ImportProblem> read_sample_numbered_layout(TableLines& lines, const ImportOptions&,
                                                         TableLayout& layout, ImportedSeries& series) {
  const int first = lines.next_significant(layout.search_after, false);
  const int run = run_of_single_numbers(lines, first);
  HeaderValue start, increment;
  for (int line = first; line > 0 && line < run; line = lines.next_significant(line, false)) {
    ++series.header_lines;
    const KeyValue pair = key_value(lines.line(line));
    if (!is_table_number(pair.value, false)) continue;
    const bool is_start = is_one_of(pair.key, std::begin(START_KEYS), std::end(START_KEYS));
    const bool is_increment = is_one_of(pair.key, std::begin(INCREMENT_KEYS), std::end(INCREMENT_KEYS));
    if (!is_start && !is_increment) continue;
    HeaderValue& value = is_start ? start : increment;
    if (value.line > 0 && value.text != pair.value) {
      return ImportProblem{line, 1,
                           std::string(is_start ? "the start" : "the increment") +
                               " of the samples twice: " + quoted(value.text) + " on line " +
                               std::to_string(value.line) + " and " + quoted(pair.value) +
                               " here (--skip N passes over the lines above the one meant)"};
    }
    if (value.line == 0) value = HeaderValue{std::string(pair.value), line};
  }
  for (int line = layout.search_after + 1; line < run; ++line) {
    if (!is_blank_line(lines.line(line)) && lines.is_comment(line)) ++series.comment_lines;
  }
  const TableNumber step = read_table_number(increment.text, false);
  if (step.status != TableNumber::Status::number || step.value == 0.0f) {
    return ImportProblem{
        increment.line, 1,
        "the increment of the samples, " + quoted(increment.text) + ", gives no step between their t"};
  }
  series.metadata_lines = series.header_lines;
  series.delimiter = Delimiter::blanks;
  lines.set_delimiter(Delimiter::blanks);
  layout.start = run;
  layout.rows_from = run;
  layout.cell_count = 1;
  layout.one_value_a_line = true;
  layout.sample_start = start.text;
  layout.sample_increment = increment.text;
  layout.sample_start_line = start.line;
  layout.sample_increment_line = increment.line;
  return std::nullopt;
}

void find_start_and_increment_columns(const TableLines& lines, TableLayout& layout, ImportedSeries& series) {
  if (series.names_line == 0 || series.units_line == 0) return;
  const auto names = std::make_unique<LineCells>();
  const auto values = std::make_unique<LineCells>();
  if (names->split(lines.line(series.names_line), series.delimiter) != LineCells::Status::split ||
      values->split(lines.line(series.units_line), series.delimiter) != LineCells::Status::split) {
    return;
  }
  std::string start, increment;
  for (int i = 0; i < names->count() && i < values->count(); ++i) {
    const std::string_view key = (*names)[i].text, value = (*values)[i].text;
    if (!is_table_number(value, false)) continue;
    if (is_one_of(key, std::begin(START_KEYS), std::end(START_KEYS))) start = value;
    if (is_one_of(key, std::begin(INCREMENT_KEYS), std::end(INCREMENT_KEYS))) increment = value;
  }
  if (start.empty() || increment.empty()) return;
  layout.sample_start = start;
  layout.sample_increment = increment;
  layout.sample_start_line = series.units_line;
  layout.sample_increment_line = series.units_line;
}

}  // namespace kav::import::detail
