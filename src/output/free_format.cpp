#include "output/free_format.h"

#include <cstring>

#include "output/format_real.h"

namespace kav {
namespace {

void start_line(OutputLine& line) {
  line.chars[0] = ' ';
  line.length = 1;
}

void continue_on_new_line(OutputLine& line) {
  line.destination->write_line(line.chars, line.length);
  start_line(line);
}

// Before a numeric item: it goes on a new line unless the remaining room is
// larger than its field.
void make_room_for_field(OutputLine& line, int field_length) {
  if (LINE_CAPACITY - line.length <= field_length) continue_on_new_line(line);
}

}  // namespace

void FileRecords::write_line(const char* line, int length) {
  output_.write(line, static_cast<std::size_t>(length));
  output_.write("\r\n", 2);
}

void begin_output_record(OutputLine& line, RecordDestination& destination) {
  line.destination = &destination;
  start_line(line);
}

void write_text_item(OutputLine& line, const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    if (line.length == LINE_CAPACITY) continue_on_new_line(line);
    line.chars[line.length++] = text[i];
  }
}

void write_integer_item(OutputLine& line, std::int32_t value) {
  make_room_for_field(line, INTEGER_FIELD_LENGTH);
  char digits[INTEGER_FIELD_LENGTH];
  int count = 0;
  // Digits from the lowest, on the magnitude as unsigned so that the most
  // negative value needs no special case.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[count++] = '-';
  line.chars[line.length++] = ' ';
  for (int i = count; i < INTEGER_FIELD_LENGTH; ++i) line.chars[line.length++] = ' ';
  while (count > 0) line.chars[line.length++] = digits[--count];
}

void write_real_item(OutputLine& line, float value) {
  char field[REAL_FIELD_CAPACITY];
  const int field_length = format_real(value, field);
  make_room_for_field(line, field_length);
  line.chars[line.length++] = ' ';
  std::memcpy(line.chars + line.length, field, static_cast<std::size_t>(field_length));
  line.length += field_length;
}

void end_output_record(OutputLine& line) {
  line.destination->write_line(line.chars, line.length);
  line.length = 0;
}

void write_text_record(RecordDestination& destination, std::string_view text) {
  OutputLine line;
  begin_output_record(line, destination);
  write_text_item(line, text.data(), static_cast<int>(text.size()));
  end_output_record(line);
}

}  // namespace kav
