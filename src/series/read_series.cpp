// SPDX-License-Identifier: MIT
#include "series/read_series.h"

#include "common/run_failure.h"
#include "series/decimal_conversion.h"
#include "series/value_field_scanner.h"

namespace kav {
namespace {

float converted_value(std::string_view field, std::string_view file_label) {
  const SingleConversion conversion = convert_to_single(field);
  if (conversion.status != SingleConversion::Status::converted) {
    report_io_failure(CLASS_DATA_FORMAT, CODE_DATA_FORMAT, file_label);
  }
  return conversion.value;
}

}  // namespace

std::int32_t read_series(ByteInput& input, LineEnding line_ending, std::string_view file_label,
                         PointArray& series_t, PointArray& series_x) {
  SeriesTextSource source(input, line_ending);
  ValueFieldScanner scanner(source, file_label);

  std::int32_t point_count = MAX_POINTS;
  for (std::int32_t item = 1; item <= SERIES_ITEM_COUNT; ++item) {
    // Odd items are t(i), even items x(i), for pair i = (item + 1) / 2.
    float& destination = item % 2 == 1 ? series_t((item + 1) / 2) : series_x(item / 2);
    if (scanner.scan_plain_number(destination)) continue;
    const ValueFieldScanner::Field field = scanner.scan_value_field();
    // If the data ends while item 4 is sought, three items are done and 3 / 2 gives one pair,
    // dropping the unpaired t.
    if (field == ValueFieldScanner::Field::end_of_data) return (item - 1) / 2;
    if (field == ValueFieldScanner::Field::list_end) {
      point_count = (item - 1) / 2;
      break;
    }
    if (field == ValueFieldScanner::Field::quoted_text) {
      report_io_failure(CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT, file_label);
    }
    // A null matches none of these branches, so the destination keeps its earlier value while the
    // item still counts.
    if (field == ValueFieldScanner::Field::number_text) {
      destination = converted_value(scanner.text(), file_label);
    }
  }

  // The statement ended normally; on the console the next reply starts on a
  // line of its own.
  if (line_ending == LineEnding::lf) source.skip_rest_of_line();
  return point_count;
}

}  // namespace kav
