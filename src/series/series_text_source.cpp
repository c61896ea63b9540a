// SPDX-License-Identifier: MIT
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

void SeriesTextSource::end_data(int byte) {
  data_ended_ = true;
  line_ended_ = true;
  if (byte == DATA_END_BYTE && line_ending_ == LineEnding::lf) {
    // On the console a byte 26 ends the rest of its line too, as a slash
    // does there: the next reply starts on the next line.
    int rest = read_byte();
    while (rest != ByteInput::END && rest != LF) rest = read_byte();
  }
}

int SeriesTextSource::next_character() {
  if (line_ended_) {
    // Starting a new line: the end of the data is met only here.
    if (data_ended_) return END_OF_DATA;
    const int first = read_byte();
    if (first == ByteInput::END || first == DATA_END_BYTE) {
      end_data(first);
      return END_OF_DATA;
    }
    held_byte_ = first;
    line_ended_ = false;
  }

  const int byte = read_byte();
  if (byte == ByteInput::END || byte == DATA_END_BYTE) {
    // The data ends inside a line: that line ends first.
    end_data(byte);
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
      end_data(byte);
    } else if (byte == LF) {
      line_ended_ = true;
    }
  }
}

}  // namespace kav
