// SPDX-License-Identifier: MIT
#include "dips/dip_table.h"

#include <charconv>
#include <iterator>

#include "batch/table_writer.h"
#include "dips/record_source.h"

namespace kav::dips {

void append_shortest_double(double value, std::string& out) {
  char digits[32];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

void DipTable::append_separator(std::string& out) const {
  out.push_back(format_ == batch::TableFormat::tsv ? '\t' : ',');
}

void DipTable::append_text(std::string_view text, std::string& out) const {
  switch (format_) {
    case batch::TableFormat::tsv:
      batch::append_tsv_text(text, out);
      break;
    case batch::TableFormat::csv:
      batch::append_csv_text(text, out);
      break;
    case batch::TableFormat::jsonl:
      batch::append_json_string(text, out);
      break;
  }
}

void DipTable::write_header(std::string& out) const {
  if (format_ == batch::TableFormat::jsonl) return;
  bool first = true;
  const auto name = [&](std::string_view text) {
    if (!first) append_separator(out);
    first = false;
    out.append(text);
  };
  for (const std::string_view column : batch::COLUMN_NAMES) name(column);
  if (with_bootstrap_) {
    for (const std::string_view column : batch::BOOTSTRAP_COLUMN_NAMES) name(column);
  }
  for (const std::string_view column : DIP_COLUMN_NAMES) name(column);
  if (format_ == batch::TableFormat::csv) out.push_back('\r');
  out.push_back('\n');
}

void DipTable::write_row(std::string_view file, const DipRow& row, std::string& out) const {
  const bool json = format_ == batch::TableFormat::jsonl;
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
  const std::string_view* names = batch::COLUMN_NAMES;
  if (json) out.push_back('{');
  const batch::SeriesRow& result = row.result;
  const batch::SeriesResults& r = result.results;
  begin_cell(names[0]);
  append_text(file, out);
  begin_cell(names[1]);
  std::string status;
  batch::append_status(result, status);
  append_text(status, out);
  begin_cell(names[2]);
  if (result.ok) {
    char count[16];
    const std::to_chars_result written = std::to_chars(count, count + sizeof count, r.point_count);
    out.append(count, written.ptr);
  } else {
    none();
  }
  const float values[] = {r.t_opt,    r.variance_opt, r.rms_opt,   r.entropy_opt,  r.noise_propagation,
                          r.snr,      r.extremum_opt, r.error_opt, r.extremum_sym, r.variance_sym,
                          r.error_sym};
  for (std::size_t k = 0; k < std::size(values); ++k) {
    const std::size_t column = 3 + k;
    begin_cell(names[column]);
    if (!result.ok) {
      none();
    } else if (names[column] == "extremum_opt" || names[column] == "extremum_sym") {
      out.append(absolute_time_text(values[k], row.offset));
    } else {
      batch::append_shortest(values[k], out);
    }
  }
  begin_cell(names[14]);
  append_text(result.warnings_text(), out);
  if (with_bootstrap_) {
    const float sigmas[] = {r.sigma_opt, r.sigma_sym};
    for (std::size_t k = 0; k < 2; ++k) {
      begin_cell(batch::BOOTSTRAP_COLUMN_NAMES[k]);
      if (result.ok && r.has_sigmas) {
        batch::append_shortest(sigmas[k], out);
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
  batch::append_shortest(static_cast<float>(row.depth), out);
  begin_cell("residual");
  if (row.residual) {
    append_shortest_double(*row.residual, out);
  } else {
    none();
  }
  if (json) out.push_back('}');
  if (format_ == batch::TableFormat::csv) out.push_back('\r');
  out.push_back('\n');
}

}  // namespace kav::dips
