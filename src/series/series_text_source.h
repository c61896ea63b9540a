// SPDX-License-Identifier: MIT
// The series text as the value scanner sees it: one character at a time,
// with every line end delivered as a single LINE_END, and END_OF_DATA when a
// new line is to be started and there is none.
//
// A disk file (LineEnding::crlf) ends its lines with CR LF; a CR not followed
// by LF and an LF not preceded by CR are ordinary characters. The console
// (LineEnding::lf) ends a line at LF, dropping a CR just before it. In both,
// the byte 26 ends the data, and so does the end of the input; either one
// also ends the line it stands in, so that a last line without a line end is
// read like any other.
//
// Example: the crlf bytes "1 2\r\n3\x1a4" give '1', ' ', '2', LINE_END, '3',
// LINE_END, END_OF_DATA; the '4' is never read.
//
// On the console a byte 26 also ends the rest of its line, its LF included,
// as a slash does there, so that the next reply starts on the next line; in a
// file nothing after it is read.
//
// Nothing else is read beyond what the scanner asks for, apart from the one
// byte after a CR that tells whether the CR ends the line; that byte belongs
// to the same line, so a console reader never takes a byte of the next reply.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/byte_stream.h"

namespace kav {

enum class LineEnding { crlf, lf };

class SeriesTextSource {
 public:
  static constexpr int END_OF_DATA = -1;
  static constexpr int LINE_END = 256;  // the end of a line, read as a blank

  SeriesTextSource(ByteInput& input, LineEnding line_ending) : input_(input), line_ending_(line_ending) {}

  // The next character (0..255), LINE_END or END_OF_DATA. After END_OF_DATA
  // every call gives END_OF_DATA again without reading.
  int next_character();

  // Reads the rest of the current line, its LF included; nothing when the
  // line has just ended. Used on the console, so that the next reply starts
  // on a line of its own.
  void skip_rest_of_line();

  // The bytes ahead as far as the input holds them in memory, for a reader
  // that takes several at once, in a disk file only (empty otherwise, and
  // while a byte is held or after the data has ended). next_character would
  // deliver every byte of them as it is, except that a CR LF is a line end
  // and a lone CR or a byte 26 is not an ordinary character; such a reader
  // takes neither of those.
  std::string_view plain_bytes() {
    if (line_ending_ != LineEnding::crlf || held_byte_ != NO_BYTE || data_ended_) return {};
    return input_.buffered_bytes();
  }
  // Takes the first count of those bytes; line_ended tells that they end
  // with a CR LF. Taking none changes nothing.
  void take_plain_bytes(std::size_t count, bool line_ended) {
    input_.take_buffered(count);
    line_ended_ = count == 0 ? line_ended_ : line_ended;
  }

 private:
  static constexpr int NO_BYTE = -2;
  static constexpr int DATA_END_BYTE = 26;
  static constexpr int CR = 13;
  static constexpr int LF = 10;

  int read_byte();
  // The input has ended or a byte 26 has been read (byte is which).
  void end_data(int byte);

  ByteInput& input_;
  LineEnding line_ending_;
  int held_byte_ = NO_BYTE;  // the byte read after a lone CR, or the first byte of a line
  bool line_ended_ = true;   // a line end was just delivered: the next request starts a line
  bool data_ended_ = false;  // the end of the input or a byte 26 has been read
};

}  // namespace kav
