// SPDX-License-Identifier: MIT
#include "batch/table_writer.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace kav::batch {
void append_status(const SeriesRow& row, std::string& out) {
  if (row.ok) {
    out.append("ok");
    return;
  }
  // Code 0 stands for a failure without a code, and then neither number nor blank is written.
  if (row.code != 0) {
    char code[16];
    const std::to_chars_result written = std::to_chars(code, code + sizeof code, row.code);
    out.append(code, written.ptr);
    out.push_back(' ');
  }
  out.append(row.message_text());
}

void TableWriter::write_header(std::string& out) const {
  if (format_ == TableFormat::jsonl) return;
  bool first = true;
  for (const std::string_view name : COLUMN_NAMES) {
    if (!first) append_separator(out);
    first = false;
    out.append(name);
  }
  if (with_bootstrap_) {
    // No test for the first cell is needed, since the fixed columns always come before these.
    for (const std::string_view name : BOOTSTRAP_COLUMN_NAMES) {
      append_separator(out);
      out.append(name);
    }
  }
  append_row_end(out);
}

void TableWriter::append_separator(std::string& out) const {
  switch (format_) {
    case TableFormat::tsv:
      out.push_back('\t');
      break;
    case TableFormat::csv:
    case TableFormat::jsonl:
      out.push_back(',');
      break;
  }
}

void TableWriter::append_row_end(std::string& out) const {
  if (format_ == TableFormat::csv) out.push_back('\r');
  out.push_back('\n');
}

void TableWriter::append_text_cell(std::string_view text, std::string& out) const {
  kav::append_text_cell(format_, text, out);
}

void TableWriter::write_row(std::string_view file, const SeriesRow& row, std::string& out) {
  const bool json = format_ == TableFormat::jsonl;
  std::size_t column = 0;
  // Each cell after the first: the separator, and the key in a JSON object.
  const auto begin_cell = [&] {
    if (column > 0) append_separator(out);
    if (json) {
      out.push_back('"');
      constexpr std::size_t named = std::size(COLUMN_NAMES);
      out.append(column < named ? COLUMN_NAMES[column] : BOOTSTRAP_COLUMN_NAMES[column - named]);
      out.append("\":");
    }
    ++column;
  };
  if (json) out.push_back('{');
  begin_cell();
  append_text_cell(file, out);
  begin_cell();
  status_.clear();
  append_status(row, status_);
  append_text_cell(status_, out);

  const SeriesResults& r = row.results;
  begin_cell();
  if (row.ok) {
    char count[16];
    const std::to_chars_result written = std::to_chars(count, count + sizeof count, r.point_count);
    out.append(count, written.ptr);
  } else if (json) {
    out.append("null");
  }
  for (const float value : r.values) {
    begin_cell();
    if (row.ok) {
      append_shortest(value, out);
    } else if (json) {
      out.append("null");
    }
  }
  begin_cell();
  append_text_cell(row.warnings_text(), out);
  if (with_bootstrap_) {
    for (const float value : {r.sigma_opt, r.sigma_sym}) {
      begin_cell();
      if (row.ok && r.has_sigmas) {
        append_shortest(value, out);
      } else if (json) {
        out.append("null");
      }
    }
  }
  if (json) out.push_back('}');
  append_row_end(out);
}

}  // namespace kav::batch
