#include "import/import_report.h"

#include "common/capacity.h"
#include "common/file_name_rules.h"

namespace kav::import {

namespace {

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

std::string column_text(int column, std::string_view name) {
  std::string text = std::to_string(column);
  if (!name.empty()) text += " (" + std::string(name) + ")";
  return text;
}

}  // namespace

std::string problem_line(std::string_view file, const ImportProblem& problem) {
  std::string text(file);
  if (problem.line > 0) text += ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column);
  text += ": " + problem.message + "\n";
  return text;
}

std::string conversion_line(std::string_view table, std::string_view series, const ImportedSeries& imported) {
  std::string text(table);
  text += ": " + count_of(imported.rows, "row", "rows");
  if (imported.count < imported.rows) text += ", the first " + std::to_string(imported.count) + " taken";
  if (imported.header_lines > 0) {
    text += ", " + count_of(imported.header_lines, "header line", "header lines") + " skipped";
  }
  if (imported.comment_lines > 0) {
    text += ", " + count_of(imported.comment_lines, "comment line", "comment lines") + " skipped";
  }
  text += ", columns " + column_text(imported.t_column, imported.t_name) + " and " +
          column_text(imported.x_column, imported.x_name);
  text += " \u2192 " + std::string(series) + "\n";
  return text;
}

std::string conversion_warnings(std::string_view series, const ImportedSeries& imported) {
  std::string text;
  const DuplicateTimes duplicates = find_duplicate_times(imported);
  if (duplicates.count > 0) {
    text += "kav-import: warning: t = " + std::string(duplicates.text) + " at lines " +
            std::to_string(duplicates.first_line) + " and " + std::to_string(duplicates.second_line);
    if (duplicates.count > 1)
      text += " (and " + count_of(duplicates.count - 1, "more t value", "more t values") + " twice or more)";
    text += ": kav keeps the last of equal times at a grid abscissa\n";
  }

  if (imported.count < MIN_POINTS) {
    text += "kav-import: warning: " + count_of(imported.count, "pair", "pairs") +
            ": kav analyses a series of at least " + std::to_string(MIN_POINTS) + "\n";
  }

  // The name as kav takes it in a reply or on its command line.
  const std::string_view base =
      series.substr(series.rfind('/') == std::string_view::npos ? 0 : series.rfind('/') + 1);
  if (device_of(base) != FileTarget::path) {
    text += "kav-import: warning: kav takes the name " + std::string(base) + " for a device (" +
            device_names_text() + ", with any extension), not for this file: rename it\n";
  }
  for (const char c : series) {
    if (is_refused_character(static_cast<unsigned char>(c))) {
      text += "kav-import: warning: kav refuses file names holding " + refused_characters_text() +
              ": rename " + std::string(series) + "\n";
      break;
    }
  }
  if (is_too_long_name(series)) {
    text += "kav-import: warning: kav takes names of at most " + std::to_string(FILE_NAME_LENGTH) +
            " characters: name " + std::string(series) + " by a shorter path\n";
  }
  return text;
}

}  // namespace kav::import
