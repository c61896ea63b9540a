// SPDX-License-Identifier: MIT
#include "import/record_import.h"

#include <algorithm>
#include <memory>

#include "import/decimal_offset.h"
#include "import/table_reader.h"

namespace kav::import {

std::optional<ImportProblem> import_record(int fd, const ImportOptions& options, ImportedRecord& record) {
  ImportOptions layout = options;
  layout.first_rows = 0;
  layout.around_minimum = 0;
  layout.trim_margin.reset();
  layout.detrend = false;
  layout.every = 0;
  layout.range_low.reset();
  layout.range_high.reset();
  record = ImportedRecord{};
  const std::unique_ptr<TableText> text = std::make_unique<TableText>();
  // The table's whole-text refusals are import_table's: a table too large
  // or unreadable is refused with the same words.
  switch (text->load(fd)) {
    case TableText::Status::loaded:
      break;
    case TableText::Status::read_error:
      return ImportProblem{-1, 0, "read error"};
    case TableText::Status::too_large:
      return ImportProblem{0, 0, "larger than " + std::to_string(TableText::BYTE_CAPACITY >> 20) + " MiB"};
    case TableText::Status::line_too_long:
      return ImportProblem{text->problem_line(), text->problem_column(),
                           "line longer than " + std::to_string(TableText::LINE_CAPACITY) + " bytes"};
    case TableText::Status::bad_encoding:
      return ImportProblem{
          text->problem_line(), text->problem_column(),
          "not UTF-16 text here (an unpaired surrogate or an odd last byte), though the file "
          "starts with a UTF-16 byte-order mark"};
  }
  const std::unique_ptr<ImportedSeries> series = std::make_unique<ImportedSeries>();
  detail::TableReader reader(*text, layout, *series);
  if (auto problem = reader.read_all()) return problem;
  const std::vector<detail::StoredRow>& stored = reader.stored_rows();
  record.rows.resize(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const detail::StoredRow& row = stored[i];
    RecordRow& kept = record.rows[i];
    kept.line = row.line;
    kept.t = row.t_exact;
    kept.x = row.x;
    kept.t_at = static_cast<std::uint32_t>(record.texts.size());
    kept.t_length = row.t_length;
    record.texts.append(reader.stored_text(row.t_text, row.t_length));
    kept.x_at = static_cast<std::uint32_t>(record.texts.size());
    kept.x_length = row.x_length;
    record.texts.append(reader.stored_text(row.x_text, row.x_length));
  }
  record.table_rows = series->rows;
  record.dropped = series->dropped;
  record.time_stamps = series->time_stamps;
  record.time_unit = series->time_unit;
  record.time_origin = series->time_origin;
  record.t_name = series->t_name;
  record.x_name = series->x_name;
  record.t_unit = series->t_unit;
  record.x_unit = series->x_unit;
  return std::nullopt;
}

// As kav-import's conversion takes the selected rows (table_rows.cpp): the
// offset chosen from them, each t shifted exactly and read back, each x
// written as the table has it.
void window_series_text(const ImportedRecord& record, std::size_t first, std::size_t last, std::size_t every,
                        const ImportOptions& options, WindowSeries& window) {
  window.text.clear();
  window.offset.clear();
  window.pairs = 0;
  window.problem.reset();
  every = std::max<std::size_t>(every, 1);
  std::string offset;
  if (options.time_offset == ImportOptions::Offset::value) offset = options.time_offset_value;
  if (options.time_offset == ImportOptions::Offset::automatic) {
    long double low = record.rows[first].t, high = low;
    for (std::size_t i = first; i <= last; i += every) {
      low = std::min(low, record.rows[i].t);
      high = std::max(high, record.rows[i].t);
    }
    offset = automatic_offset(record.t_text(first), high - low);
  }
  if (offset != "0") window.offset = offset;
  for (std::size_t i = first; i <= last; i += every) {
    std::string_view t_text = record.t_text(i);
    std::optional<std::string> shifted;
    if (!window.offset.empty()) {
      shifted = subtract_decimal(t_text, window.offset);
      if (!shifted) {
        window.problem = ImportProblem{record.rows[i].line, 1,
                                       "t − " + window.offset + " takes more than " +
                                           std::to_string(VALUE_FIELD_CAPACITY) + " characters"};
        return;
      }
      t_text = *shifted;
    }
    const TableNumber t = read_table_number(t_text, false);
    if (t.status != TableNumber::Status::number) {
      window.problem =
          ImportProblem{record.rows[i].line, 1,
                        "t − " + window.offset + " = " + std::string(t_text) +
                            " is not a number kav reads as it is (a value too small for single precision)"};
      return;
    }
    const TableNumber x = read_table_number(record.x_text(i), false);
    window.text.append(t.text());
    window.text.push_back(' ');
    window.text.append(x.text());
    window.text.append("\r\n");
    ++window.pairs;
  }
}

}  // namespace kav::import
