// SPDX-License-Identifier: MIT
#include "import/table_import.h"

#include <algorithm>
#include <memory>

#include "import/precision_check.h"
#include "import/table_input.h"
#include "import/table_reader.h"

namespace kav::import {

std::string_view time_unit_name(TimeUnit unit) {
  switch (unit) {
    case TimeUnit::seconds:
      return "s";
    case TimeUnit::minutes:
      return "min";
    case TimeUnit::hours:
      return "h";
    case TimeUnit::days:
      return "d";
  }
  return "s";
}

std::optional<ImportProblem> import_table(int fd, const ImportOptions& options, ImportedSeries& series) {
  const std::unique_ptr<TableInput> input = std::make_unique<TableInput>();
  if (auto problem = input->read(fd, TableText::BYTE_CAPACITY)) return problem;
  const std::unique_ptr<TableText> text = std::make_unique<TableText>();
  std::optional<ImportProblem> problem;
  switch (text->load(std::move(input->text()))) {
    case TableText::Status::loaded: {
      detail::TableReader reader(*text, options, series);
      problem = reader.run();
      break;
    }
    case TableText::Status::line_too_long:
      problem = ImportProblem{text->problem_line(), text->problem_column(),
                              "line longer than " + std::to_string(TableText::LINE_CAPACITY) + " bytes"};
      break;
    case TableText::Status::bad_encoding:
      problem = ImportProblem{text->problem_line(), text->problem_column(),
                              "not UTF-16 text here (an unpaired surrogate or an odd last byte), though the "
                              "file starts with a UTF-16 byte-order mark"};
      break;
  }
  input->locate(problem, series);
  return problem;
}

DuplicateTimes find_duplicate_times(const ImportedSeries& series) {
  DuplicateTimes result;
  std::vector<long double> exact(static_cast<std::size_t>(series.count));
  for (int i = 0; i < series.count; ++i) {
    exact[static_cast<std::size_t>(i)] = written_value(series.t[i].text());
  }
  // Indexes ordered by t, then by line, so that equal values sit together.
  std::vector<int> order(static_cast<std::size_t>(series.count));
  for (int i = 0; i < series.count; ++i) order[static_cast<std::size_t>(i)] = i;
  const auto value = [&exact](int i) { return exact[static_cast<std::size_t>(i)]; };
  std::sort(order.begin(), order.end(), [&value](int a, int b) {
    if (value(a) != value(b)) return value(a) < value(b);
    return a < b;
  });
  for (std::size_t k = 1; k < order.size(); ++k) {
    const int previous = order[k - 1];
    const int current = order[k];
    if (value(previous) != value(current)) continue;
    const bool new_value = k == 1 || value(order[k - 2]) != value(current);
    if (!new_value) continue;
    ++result.count;
    // The pair that comes first in the table is the one to show.
    if (result.first_line == 0 || series.line[previous] < result.first_line) {
      result.first_line = series.line[previous];
      result.second_line = series.line[current];
      const auto at = static_cast<std::size_t>(previous);
      result.text =
          at < series.t_cells.size() ? std::string_view(series.t_cells[at]) : series.t[previous].text();
    }
  }
  return result;
}
}  // namespace kav::import
