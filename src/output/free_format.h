// SPDX-License-Identifier: MIT
// Free-format output records. A record starts a new line with one blank (the
// line's first column), appends its items in order and ends the line:
//
//   text item     the characters exactly, no separator; split at column 80
//   integer item  a blank and the value right-aligned in 12 characters
//   real item     a blank and the field of format_real (17 or 14 characters)
//
// A line holds at most 80 characters. A numeric item that would not fit in
// the remaining room goes whole onto a new line, which again starts with a
// blank. Example: the integer 1 and the reals 0.0 and 1.5 give the 50
// characters " " + 12 blanks + "1" + " " + "         .0000000" + " " +
// "        1.5000000".
#pragma once

#include <cstdint>
#include <string_view>

#include "common/capacity.h"
#include "output/format_real.h"
#include "output/record_destination.h"

namespace kav {

inline constexpr int INTEGER_FIELD_LENGTH = 12;

struct OutputLine {
  RecordDestination* destination = nullptr;
  char* chars = nullptr;  // the destination's line room; the first length bytes are the line
  int length = 0;
};

// A line starts with its blank, built in place in the destination's room.
inline void start_output_line(OutputLine& line) {
  line.chars = line.destination->line_room();
  line.chars[0] = ' ';
  line.length = 1;
}

inline void begin_output_record(OutputLine& line, RecordDestination& destination) {
  line.destination = &destination;
  start_output_line(line);
}
void write_text_item(OutputLine& line, const char* text, int length);
void write_integer_item(OutputLine& line, std::int32_t value);
void write_real_item_near_line_end(OutputLine& line, float value);

// Inline, as the tables of the report write thousands of them: with room for
// the longer field, the field is rendered in place.
inline void write_real_item(OutputLine& line, float value) {
  if (LINE_CAPACITY - line.length > FIXED_FIELD_LENGTH) {
    char* const item = line.chars + line.length;
    item[0] = ' ';
    line.length += 1 + format_real(value, item + 1);
    return;
  }
  write_real_item_near_line_end(line, value);
}
void end_output_record(OutputLine& line);

// A record of a single text item.
void write_text_record(RecordDestination& destination, std::string_view text);

}  // namespace kav
