// SPDX-License-Identifier: MIT
// A table file as text, loaded whole: spreadsheets, loggers and instruments
// write it in UTF-8 (a byte-order mark at the start is dropped) or in UTF-16,
// little- or big-endian, announced by its byte-order mark (FF FE or FE FF),
// which is decoded to UTF-8 here. LF, CR LF and a lone CR all end a line, and
// a byte 26 (Ctrl-Z) ends the data. A last line without a line end is a line
// like any other. Positions in messages count bytes of the decoded text.
//
// Example: the bytes FF FE 74 00 2C 00 78 00 0A 00 31 00 2C 00 32 00 (UTF-16
// LE) give the lines "t,x" and "1,2".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kav::import {

enum class TextEncoding { utf8, utf8_with_mark, utf16_le, utf16_be };

// "UTF-16 LE" and so on, as the summary names the encoding.
std::string_view encoding_name(TextEncoding encoding);

class TableText {
 public:
  // Largest table read; a larger one is refused (kav reads 512 pairs, and a
  // longer record is cut to a window of it, so this is far beyond any use).
  static constexpr std::size_t BYTE_CAPACITY = std::size_t{64} << 20;

  // Longest line held; a longer one is refused with its line number (a
  // line's cells are divided within this much).
  static constexpr std::size_t LINE_CAPACITY = 65536;

  enum class Status { loaded, bad_encoding, line_too_long };

  // Takes the file's bytes (at most BYTE_CAPACITY, see table_input.h). On
  // bad_encoding and line_too_long, problem_line() and problem_column() say
  // where.
  Status load(std::string bytes);

  int line_count() const { return static_cast<int>(line_starts_.size()) - 1; }
  // Line `number`, from 1, without its line end (LF, CR LF or CR: no line
  // holds either byte, so the end is the one before the next line's start).
  std::string_view line(int number) const {
    const std::uint32_t start = line_starts_[static_cast<std::size_t>(number - 1)];
    std::uint32_t end = line_starts_[static_cast<std::size_t>(number)];
    if (end > start && text_[end - 1] == '\n') --end;
    if (end > start && text_[end - 1] == '\r') --end;
    return std::string_view(text_).substr(start, end - start);
  }
  // The whole decoded text, every line with its end.
  std::string_view all() const { return text_; }
  TextEncoding encoding() const { return encoding_; }
  // Whether NUL bytes alternate with others, the mark of UTF-16 written
  // without a byte-order mark (see nul_bytes_alternate).
  bool has_utf16_nuls() const { return has_utf16_nuls_; }
  int problem_line() const { return problem_line_; }
  int problem_column() const { return problem_column_; }

 private:
  // The text after decoding: UTF-16 grows by at most 3/2 into UTF-8, so
  // every offset fits in 32 bits.
  static_assert(BYTE_CAPACITY / 2 * 3 < std::size_t{1} << 32);
  bool decode_utf16(const std::string& bytes, bool big_endian);
  // False when a line is longer than LINE_CAPACITY.
  bool split_lines();

  std::string text_;
  // Where each line starts, and after them the text's end: four bytes a line,
  // counted before they are stored, so a table of line ends alone costs no
  // more than four times its size.
  std::vector<std::uint32_t> line_starts_{0};
  TextEncoding encoding_ = TextEncoding::utf8;
  bool has_utf16_nuls_ = false;
  int problem_line_ = 0, problem_column_ = 0;
};

}  // namespace kav::import
