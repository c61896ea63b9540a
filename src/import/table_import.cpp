// SPDX-License-Identifier: MIT
// The import's entry: the table's bytes taken in (table_input.h) and decoded
// as text, then read by the stages in their order; and the small questions
// programs ask of a result.
#include "engine/table_import.h"

#include <memory>

#include "import/precision_check.h"
#include "import/table_input.h"
#include "import/table_pipeline.h"

namespace kav::import {

namespace {

// The table's text read by `stages`, from the input taken in.
template <typename Stages>
std::optional<ImportProblem> read_input(TableInput& input, ImportedSeries& series, Stages stages) {
  const std::unique_ptr<TableText> text = std::make_unique<TableText>();
  std::optional<ImportProblem> problem;
  switch (text->load(std::move(input.text()))) {
    case TableText::Status::loaded: {
      problem = stages(*text);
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
  input.locate(problem, series);
  return problem;
}

}  // namespace

std::optional<ImportProblem> import_table(int fd, const ImportOptions& options, ImportedSeries& series) {
  const std::unique_ptr<TableInput> input = std::make_unique<TableInput>();
  if (auto problem = input->read(fd, TableText::BYTE_CAPACITY)) return problem;
  return read_input(*input, series,
                    [&](const TableText& text) { return detail::read_table_text(text, options, series); });
}

std::optional<ImportProblem> import_table_bytes(std::string_view bytes, const ImportOptions& options,
                                                ImportedSeries& series) {
  const std::unique_ptr<TableInput> input = std::make_unique<TableInput>();
  if (auto problem = input->take(bytes, TableText::BYTE_CAPACITY)) return problem;
  return read_input(*input, series,
                    [&](const TableText& text) { return detail::read_table_text(text, options, series); });
}

std::optional<ImportProblem> import_record(int fd, const ImportOptions& options, ImportedRecord& record) {
  const std::unique_ptr<TableInput> input = std::make_unique<TableInput>();
  if (auto problem = input->read(fd, TableText::BYTE_CAPACITY)) return problem;
  const ImportOptions layout = layout_options(options);
  record.rows.clear();
  return read_input(*input, record.summary(), [&](const TableText& text) {
    return detail::read_table_rows(text, layout, record.summary(), record.rows, record.texts);
  });
}

bool precision_lost(const ImportedSeries& imported) {
  return check_precision(imported).lost;
}

long double time_offset_value(const ImportedSeries& imported) {
  return imported.time_offset.empty() ? 0.0L : written_value(imported.time_offset);
}

}  // namespace kav::import
