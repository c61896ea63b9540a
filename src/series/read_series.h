// SPDX-License-Identifier: MIT
// The read statement that fills the series: one free-format read of up to
// 2 * MAX_POINTS values, taken in the order series_t(1), series_x(1),
// series_t(2), series_x(2), ...
//
// The values may be laid out freely: one pair per line, all on one line, or
// any mixture (see ValueFieldScanner for fields, nulls and repeat counts, and
// convert_to_single for the numbers). An item that receives a null keeps the
// value it had. The statement ends in one of three ways:
// - the data ends while item k is sought: point_count = (k - 1) / 2, the
//   complete pairs (a trailing t is stored but not counted);
// - a slash ends the list after k items were filled, nulls and repeated
//   items included: point_count = k / 2, and the items after it keep their
//   values;
// - the 2 * MAX_POINTS-th value is read: point_count = MAX_POINTS.
// Nothing after the end of the statement is read, except that on the console
// the rest of the current line is consumed (after a slash, the last value or
// a byte 26 alike), so that the next reply starts on the next line.
//
// Example: "1.0 2.0\r\n3.0 4.0\r\n5.0" stores t = 1, 3, 5 and x = 2, 4 and
// gives point_count 2; "1.0 2.0 / 3.0 4.0" stores (1, 2) and gives 1.
//
// A field that is not a number, or a number beyond the single-precision
// range, ends the run with the "Data format" failure (1236) naming
// file_label; a quoted text where a number is expected, or a misplaced
// repeat count, with the "List directed" failure (1281, 1282, 1283). No value
// is stored once a failure is raised.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/byte_stream.h"
#include "common/fixed_array.h"
#include "series/series_text_source.h"

namespace kav {

// Values one read statement fills at most.
inline constexpr std::int32_t SERIES_ITEM_COUNT = 2 * MAX_POINTS;

// Returns point_count, 0 <= point_count <= MAX_POINTS.
std::int32_t read_series(ByteInput& input, LineEnding line_ending, std::string_view file_label,
                         PointArray& series_t, PointArray& series_x);

}  // namespace kav
