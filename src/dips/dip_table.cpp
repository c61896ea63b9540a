// SPDX-License-Identifier: MIT
#include "dips/dip_table.h"

#include <charconv>

#include "common/table_escapes.h"
#include "dips/record_source.h"

namespace kav::dips {
namespace {

constexpr std::string_view SIGMA_COLUMN_NAMES[] = {"sigma_opt", "sigma_sym"};

}  // namespace

void append_shortest_double(double value, std::string& out) {
  char digits[32];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

void DipTable::append_separator(std::string& out) const {
  out.push_back(format_ == TableFormat::tsv ? '\t' : ',');
}

void DipTable::append_text(std::string_view text, std::string& out) const {
  append_text_cell(format_, text, out);
}

void DipTable::write_header(std::string& out) const {
  if (format_ == TableFormat::jsonl) return;
  bool first = true;
  const auto name = [&](std::string_view text) {
    if (!first) append_separator(out);
    first = false;
    out.append(text);
  };
  name("file");
  name("status");
  for (const engine::ResultField& column : engine::RESULT_COLUMNS) name(column.column);
  name("warnings");
  if (with_bootstrap_) {
    for (const std::string_view column : SIGMA_COLUMN_NAMES) name(column);
  }
  for (const std::string_view column : DIP_COLUMN_NAMES) name(column);
  if (format_ == TableFormat::csv) out.push_back('\r');
  out.push_back('\n');
}

void DipTable::write_row(std::string_view file, const DipRow& row, std::string& out) const {
  const bool json = format_ == TableFormat::jsonl;
  bool first = true;
  const auto begin_cell = [&](std::string_view column) {
    if (!first) append_separator(out);
    first = false;
    if (json) {
      out.push_back('"');
      out.append(column);
      out.append("\":");
    }
  };
  // A cell with nothing in it: empty, or null in JSON.
  const auto none = [&] {
    if (json) out.append("null");
  };
  const WindowResult& result = row.result;
  if (json) out.push_back('{');
  begin_cell("file");
  append_text(file, out);
  begin_cell("status");
  append_text(result.status, out);
  begin_cell(engine::RESULT_COLUMNS[0].column);
  if (result.ok) {
    out.append(std::to_string(result.point_count));
  } else {
    none();
  }
  for (std::size_t k = 0; k < result.values.size(); ++k) {
    const std::string_view column = engine::RESULT_COLUMNS[k + 1].column;
    begin_cell(column);
    if (!result.ok) {
      none();
    } else if (column == "extremum_opt" || column == "extremum_sym") {
      out.append(absolute_time_text(result.values[k], row.offset));
    } else {
      append_shortest(result.values[k], out);
    }
  }
  begin_cell("warnings");
  append_text(result.warnings, out);
  if (with_bootstrap_) {
    const float sigmas[] = {result.sigma_opt, result.sigma_sym};
    for (std::size_t k = 0; k < 2; ++k) {
      begin_cell(SIGMA_COLUMN_NAMES[k]);
      if (result.ok && result.has_sigmas) {
        append_shortest(sigmas[k], out);
      } else {
        none();
      }
    }
  }
  begin_cell("dip");
  out.append(std::to_string(row.number));
  begin_cell("class");
  append_text(row.depth_class == DepthClass::deep      ? "deep"
              : row.depth_class == DepthClass::shallow ? "shallow"
                                                       : "",
              out);
  begin_cell("cycle");
  if (row.cycle) {
    append_shortest_double(*row.cycle, out);
  } else {
    none();
  }
  begin_cell("t_from");
  append_text(row.t_from, out);
  begin_cell("t_to");
  append_text(row.t_to, out);
  begin_cell("depth");
  append_shortest(static_cast<float>(row.depth), out);
  begin_cell("residual");
  if (row.residual) {
    append_shortest_double(*row.residual, out);
  } else {
    none();
  }
  if (json) out.push_back('}');
  if (format_ == TableFormat::csv) out.push_back('\r');
  out.push_back('\n');
}

}  // namespace kav::dips
