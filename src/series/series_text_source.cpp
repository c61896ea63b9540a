#include "series/series_text_source.h"

namespace kav {

int SeriesTextSource::read_byte() {
  if (held_byte_ != NO_BYTE) {
    const int held = held_byte_;
    held_byte_ = NO_BYTE;
    return held;
  }
  return input_.read_byte();
}

int SeriesTextSource::next_character() {
  if (line_ended_) {
    // Starting a new line: the end of the data is met only here.
    if (data_ended_) return END_OF_DATA;
    const int first = read_byte();
    if (first == ByteInput::END || first == DATA_END_BYTE) {
      data_ended_ = true;
      return END_OF_DATA;
    }
    held_byte_ = first;
    line_ended_ = false;
  }

  const int byte = read_byte();
  if (byte == ByteInput::END || byte == DATA_END_BYTE) {
    // The data ends inside a line: that line ends first.
    data_ended_ = true;
    line_ended_ = true;
    return LINE_END;
  }
  if (byte == CR) {
    const int following = read_byte();
    if (following == LF) {
      line_ended_ = true;
      return LINE_END;
    }
    held_byte_ = following;  // a lone CR: an ordinary character
    return CR;
  }
  if (byte == LF && line_ending_ == LineEnding::lf) {
    line_ended_ = true;
    return LINE_END;
  }
  return byte;
}

void SeriesTextSource::skip_rest_of_line() {
  while (!line_ended_) {
    const int byte = read_byte();
    if (byte == ByteInput::END || byte == DATA_END_BYTE) {
      data_ended_ = true;
      line_ended_ = true;
    } else if (byte == LF) {
      line_ended_ = true;
    }
  }
}

}  // namespace kav
