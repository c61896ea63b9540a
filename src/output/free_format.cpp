// SPDX-License-Identifier: MIT
#include "output/free_format.h"

#include <cstring>

#include "output/format_real.h"

namespace kav {
namespace {

// Rarely needed (no record of the program is longer than a line), and kept
// out of the item functions so that they stay short.
[[gnu::noinline]] void continue_on_new_line(OutputLine& line) {
  line.destination->write_line(line.chars, line.length);
  start_output_line(line);
}

// Before a numeric item: it goes on a new line unless the remaining room is
// larger than its field.
void make_room_for_field(OutputLine& line, int field_length) {
  if (LINE_CAPACITY - line.length <= field_length) continue_on_new_line(line);
}

}  // namespace

void FileRecords::write_line(char* line, int length) {
  // The line was built at line_room_, just after the lines before it: its
  // CR LF goes into the room after it, and the next line's room follows,
  // once the block is written out if a whole line might not fit.
  line[length] = '\r';
  line[length + 1] = '\n';
  filled_ += static_cast<std::size_t>(length) + LINE_END_ROOM;
  if (BLOCK_SIZE - filled_ < LINE_ROOM) flush_lines();
  line_room_ = block_ + filled_;
}

void FileRecords::flush_lines() {
  if (filled_ > 0) output_.write(block_, filled_);
  filled_ = 0;
  line_room_ = block_;
}

void write_text_item(OutputLine& line, const char* text, int length) {
  // As many characters as the line has room for at a time; a full line with
  // characters left goes out, and the rest continues on a new one.
  while (length > 0) {
    if (line.length == LINE_CAPACITY) continue_on_new_line(line);
    const int room = LINE_CAPACITY - line.length;
    const int take = length < room ? length : room;
    std::memcpy(line.chars + line.length, text, static_cast<std::size_t>(take));
    line.length += take;
    text += take;
    length -= take;
  }
}

void write_integer_item(OutputLine& line, std::int32_t value) {
  make_room_for_field(line, INTEGER_FIELD_LENGTH);
  // A blank and 12 characters, the digits written from the right, on the
  // magnitude as unsigned so that the most negative value needs no special
  // case.
  char* const item = line.chars + line.length;
  // The blanks as two overlapping word stores (13 bytes), not a call.
  static_assert(INTEGER_FIELD_LENGTH + 1 <= 16 && INTEGER_FIELD_LENGTH + 1 >= 8);
  std::memcpy(item, "        ", 8);
  std::memcpy(item + INTEGER_FIELD_LENGTH + 1 - 8, "        ", 8);
  char* digit = item + INTEGER_FIELD_LENGTH + 1;
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    *--digit = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--digit = '-';
  line.length += INTEGER_FIELD_LENGTH + 1;
}

// A real item near the end of a line: rendered first, since the room it
// needs depends on its form.
void write_real_item_near_line_end(OutputLine& line, float value) {
  char field[REAL_FIELD_CAPACITY];
  const int field_length = format_real(value, field);
  make_room_for_field(line, field_length);
  line.chars[line.length] = ' ';
  std::memcpy(line.chars + line.length + 1, field, static_cast<std::size_t>(field_length));
  line.length += 1 + field_length;
}

void end_output_record(OutputLine& line) {
  line.destination->write_line(line.chars, line.length);
  line.chars = nullptr;
  line.length = 0;
}

void write_text_record(RecordDestination& destination, std::string_view text) {
  OutputLine line;
  begin_output_record(line, destination);
  write_text_item(line, text.data(), static_cast<int>(text.size()));
  end_output_record(line);
}

}  // namespace kav
