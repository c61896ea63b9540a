// SPDX-License-Identifier: MIT
// What kav-import tells its user: the refusal "FILE:LINE:COLUMN: message",
// the one line that says what a conversion read, skipped, chose and wrote,
// and the warnings about what kav will make of the result. File names, cells
// and header names are shown escaped as kav's failure blocks show names
// (show_name): a control byte in a table cannot retitle a terminal.
#include <charconv>
#include <cmath>

#include "common/capacity.h"
#include "common/file_name_rules.h"
#include "common/shown_name.h"
#include "engine/table_import.h"
#include "import/precision_check.h"
#include "import/row_selection.h"
#include "import/time_of_day.h"

namespace kav::import {

namespace {

// Only a count of 1 takes the singular, so 0 reads as "0 rows".
std::string count_of(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// "CON, USER, ERR, LINE, LPT1, PRN"
std::string device_names_text() {
  std::string text;
  for (const DeviceName& device : DEVICE_NAMES) {
    if (!text.empty()) text += ", ";
    text += device.name;
  }
  return text;
}

// "blanks or \" * + , ; = ?"
std::string refused_characters_text() {
  std::string text = "blanks or";
  for (const char sign : REFUSED_SIGNS) {
    text += ' ';
    text += sign;
  }
  return text;
}

// "3", or "1+2" for a stamp over two cells.
std::string column_text(int column, int span, std::string_view name, std::string_view unit) {
  std::string text = std::to_string(column);
  for (int k = 1; k < span; ++k) text += "+" + std::to_string(column + k);
  if (!name.empty() && !unit.empty()) return text + " (" + shown(name) + ", in " + shown(unit) + ")";
  if (!name.empty()) text += " (" + shown(name) + ")";
  return text;
}

// The shortest text that reads back as the float.
std::string float_text(float value) {
  char digits[64];
  const float magnitude = value < 0 ? -value : value;
  // Very small and very large values go to scientific form. This keeps the fixed form short enough
  // for the buffer, so the error code of std::to_chars is not looked at.
  const bool plain = magnitude == 0.0f || (magnitude >= 1e-4f && magnitude < 1e16f);
  const std::to_chars_result end =
      std::to_chars(digits, digits + sizeof digits, value,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  return std::string(digits, end.ptr);
}

std::string long_double_text(long double value) {
  char digits[48];
  // Rounds to six significant digits, enough for a distance or a step in a message. Unlike
  // float_text, the result need not read back as the same number.
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                                 std::chars_format::general, 6);
  return std::string(digits, end.ptr);
}

// Quotes the entry in t_cells where there is one and falls back to the text held in t. The index
// must be valid for t and line, which are not checked.
std::string written_t(const ImportedSeries& imported, int index) {
  const auto at = static_cast<std::size_t>(index);
  return "\"" +
         shown(at < imported.t_cells.size() ? std::string_view(imported.t_cells[at])
                                            : imported.t[index].text()) +
         "\" (line " + std::to_string(imported.line[index]) + ")";
}

// So many rows dropped, or so many of them in one gap, that the series is
// not the record: a tenth of the rows, or a twentieth in a row.
bool many_dropped(const ImportedSeries& imported) {
  const long rows = imported.rows;
  return imported.dropped > 0 &&
         (imported.dropped * 10L >= rows || (imported.dropped_run > 1 && imported.dropped_run * 20L >= rows));
}

}  // namespace

std::string shown(std::string_view text) {
  std::string out;
  append_shown_name(text, out);
  return out;
}

std::string problem_line(std::string_view file, const ImportProblem& problem) {
  std::string text = shown(file);
  if (problem.line > 0) text += ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column);
  text += ": " + shown(problem.message) + "\n";
  return text;
}

std::string conversion_line(std::string_view table, std::string_view series, const ImportedSeries& imported) {
  std::string text = shown(table) + ": ";
  if (imported.encoding == TextEncoding::utf16_le || imported.encoding == TextEncoding::utf16_be) {
    text += std::string(encoding_name(imported.encoding)) + ", ";
  }
  if (imported.gzip) text += "gzip, ";
  if (imported.json_lines) text += imported.json_array ? "JSON array, " : "JSON lines, ";
  text += count_of(imported.rows, "row", "rows");
  if (imported.dropped > 0) {
    text += ", dropped " + count_of(imported.dropped, "row", "rows") +
            " with a missing value, first at line " + std::to_string(imported.first_dropped_line);
  }
  if (imported.selection == "the first " + std::to_string(imported.count) ||
      (imported.selection.rfind("the first ", 0) == 0 && imported.selection.find(';') == std::string::npos)) {
    if (imported.count < imported.rows) text += ", the first " + std::to_string(imported.count) + " taken";
  } else if (!imported.selection.empty()) {
    text += ", " + std::to_string(imported.count) + " taken (" + imported.selection + ")";
  }
  if (imported.skipped_lines > 0) {
    text += ", " +
            (imported.skipped_lines == 1 ? std::string("line 1")
                                         : "lines 1 to " + std::to_string(imported.skipped_lines)) +
            " skipped (" + imported.skipped_by + ")";
  }
  if (imported.header_lines > 0) {
    text += ", " + count_of(imported.header_lines, "header line", "header lines") + " skipped";
    std::string detail;
    const auto add = [&detail](const std::string& part) { detail += (detail.empty() ? "" : ", ") + part; };
    if (imported.metadata_lines > 0) add(count_of(imported.metadata_lines, "line", "lines") + " of metadata");
    if (imported.numeric_header) {
      add("column numbers on line " + std::to_string(imported.names_line));
    } else if (imported.names_line > 0 && (imported.units_line > 0 || imported.metadata_lines > 0)) {
      add("names on line " + std::to_string(imported.names_line));
    }
    if (imported.units_line > 0) add("units on line " + std::to_string(imported.units_line));
    if (imported.metadata_lines > 0) add("rows from line " + std::to_string(imported.first_row_line));
    if (!detail.empty()) text += " (" + detail + ")";
  }
  if (imported.comment_lines > 0) {
    text += ", " + count_of(imported.comment_lines, "comment line", "comment lines") + " skipped";
  }
  if (imported.trailer_lines > 0) {
    text +=
        ", " + count_of(imported.trailer_lines, "line", "lines") + " without digits after the rows skipped";
  }
  if (imported.t_column == 0) {  // t from the sample number
    text += ", column " + column_text(imported.x_column, 1, imported.x_name, imported.x_unit) + " as x, " +
            imported.reason;
  } else {
    text += ", columns " + column_text(imported.t_column, imported.t_span, imported.t_name, imported.t_unit) +
            " and " + column_text(imported.x_column, 1, imported.x_name, imported.x_unit) + ", " +
            imported.reason;
  }
  if (imported.times_of_day) {
    text += time_of_day_summary(time_unit_name(imported.time_unit), shown(imported.time_origin),
                                imported.time_origin_line, imported.days_added, imported.first_day_line);
  } else if (imported.time_stamps) {
    text += ", t in " + std::string(time_unit_name(imported.time_unit)) + " since " +
            shown(imported.time_origin) + " (the time stamp of line " +
            std::to_string(imported.time_origin_line) + ")";
    if (!imported.date_order_said.empty()) text += ", " + shown(imported.date_order_said);
  }
  if (!imported.time_offset.empty()) {
    text += ", t written as t \u2212 " + imported.time_offset + ": add " + imported.time_offset + " to To";
    if (imported.time_offset_needed) text += " (single precision does not hold t as written)";
  }
  text += " \u2192 " + shown(series) + "\n";
  return text;
}

std::string conversion_warnings(std::string_view series, const ImportedSeries& imported) {
  std::string text;
  if (imported.numeric_header) {
    text += "kav-import: warning: line " + std::to_string(imported.names_line) +
            " holds the column numbers 0, 1, ... and is taken for a header, as pandas writes a table "
            "without names; if it is a row of data, give --header-line 0\n";
  }
  if (imported.passed_column > 0) {
    text += "kav-import: warning: column " + std::to_string(imported.passed_column) + " holds \"" +
            shown(imported.passed_cell) +
            "\", neither a number nor an ISO 8601 time stamp, and is passed over: t is column " +
            std::to_string(imported.t_column) + " (--columns names others)\n";
  }
  const DuplicateTimes duplicates = find_duplicate_times(imported);
  if (duplicates.count > 0) {
    text += "kav-import: warning: t = " + shown(duplicates.text) + " at lines " +
            std::to_string(duplicates.first_line) + " and " + std::to_string(duplicates.second_line);
    if (duplicates.count > 1)
      text += " (and " + count_of(duplicates.count - 1, "more t value", "more t values") + " twice or more)";
    text += ": kav keeps the last of equal times at a grid abscissa\n";
  }

  const PrecisionLoss loss = check_precision(imported);
  if (loss.lost) {
    text +=
        "kav-import: warning: kav keeps t in single precision (a 24-bit significand, about 7 significant "
        "digits), which does not hold these t: ";
    if (loss.merged_first >= 0) {
      text += written_t(imported, loss.merged_first) + " and " + written_t(imported, loss.merged_second) +
              " both become " + float_text(imported.t[loss.merged_first].value) + ", and " +
              std::to_string(loss.distinct_written) + " distinct t become " +
              std::to_string(loss.distinct_read);
    } else {
      text += written_t(imported, loss.moved) + " becomes " + float_text(imported.t[loss.moved].value) +
              ", " + long_double_text(loss.moved_by) + " away, more than 1/1000 of the median step " +
              long_double_text(loss.median_step);
    }
    text += !imported.time_offset.empty() ? "; a larger offset or coarser unit would keep them\n"
            : imported.time_offset_needed
                ? "; no round offset keeps them either (t spans too wide a range for its steps): "
                  "--range T1:T2 around the dip keeps t that it holds\n"
                : "; --time-offset auto subtracts a round offset first and keeps them\n";
  }

  if (many_dropped(imported)) {
    text += "kav-import: warning: " + std::to_string(imported.dropped) + " of the " +
            count_of(imported.rows, "row", "rows") + " dropped for a missing value";
    if (imported.dropped_run > 1) {
      text += ", " + std::to_string(imported.dropped_run) + " of them in a row (lines " +
              std::to_string(imported.dropped_run_from) + " to " + std::to_string(imported.dropped_run_to) +
              ")";
    }
    text +=
        ": the series is not the record as taken (kav draws a straight line over each gap); "
        "--keep-missing refuses such a table\n";
  }
  if (imported.thinned_dip_rows > 0) {
    const std::string every = std::to_string(imported.every);
    text += "kav-import: warning: --every " + every + " keeps 1 row in " + every + ", and the dip found (" +
            count_of(imported.thinned_dip_rows, "row", "rows") + ", lines " +
            std::to_string(imported.thinned_dip_from) + " to " + std::to_string(imported.thinned_dip_to) +
            ") is narrower than " + std::to_string(DIP_ROWS_PER_STEP) + " \u00d7 " + every +
            " rows: too few of its rows are left to place its minimum (--trim-to-dip or --around-minimum " +
            std::to_string(MAX_POINTS) + " keeps it whole)\n";
  }
  if (imported.count < MIN_POINTS) {
    text += "kav-import: warning: " + count_of(imported.count, "pair", "pairs") +
            ": kav analyses a series of at least " + std::to_string(MIN_POINTS) + "\n";
  }

  // The name as kav takes it in a reply or on its command line.
  const std::string_view base =
      series.substr(series.rfind('/') == std::string_view::npos ? 0 : series.rfind('/') + 1);
  if (device_of(base) != FileTarget::path) {
    text += "kav-import: warning: kav takes the name " + shown(base) + " for a device (" +
            device_names_text() + ", with any extension), not for this file: rename it\n";
  }
  for (const char c : series) {
    if (is_refused_character(static_cast<unsigned char>(c))) {
      text += "kav-import: warning: kav refuses file names holding " + refused_characters_text() +
              ": rename " + shown(series) + "\n";
      break;
    }
  }
  if (is_too_long_name(series)) {
    text += "kav-import: warning: kav takes names of at most " + std::to_string(FILE_NAME_LENGTH) +
            " characters: name " + shown(series) + " by a shorter path\n";
  }
  return text;
}

}  // namespace kav::import
