// SPDX-License-Identifier: MIT
#include "import/table_text.h"

#include "common/utf8.h"
#include "import/input_format.h"

namespace kav::import {

namespace {

constexpr char CR = 13;
constexpr char LF = 10;
constexpr char DATA_END = 26;

}  // namespace

std::string_view encoding_name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::utf8:
      return "UTF-8";
    case TextEncoding::utf8_with_mark:
      return "UTF-8 with byte-order mark";
    case TextEncoding::utf16_le:
      return "UTF-16 LE";
    case TextEncoding::utf16_be:
      return "UTF-16 BE";
  }
  return "UTF-8";
}

TableText::Status TableText::load(std::string bytes) {
  const auto starts_with = [&bytes](std::string_view mark) {
    return bytes.compare(0, mark.size(), mark) == 0;
  };
  if (starts_with("\xFF\xFE") || starts_with("\xFE\xFF")) {
    const bool big_endian = bytes[0] == '\xFE';
    encoding_ = big_endian ? TextEncoding::utf16_be : TextEncoding::utf16_le;
    if (!decode_utf16(bytes, big_endian)) return Status::bad_encoding;
  } else if (starts_with("\xEF\xBB\xBF")) {
    encoding_ = TextEncoding::utf8_with_mark;
    text_ = bytes.substr(3);
  } else {
    text_ = std::move(bytes);
  }
  if (const std::size_t end = text_.find(DATA_END); end != std::string::npos) text_.resize(end);
  has_utf16_nuls_ = nul_bytes_alternate(text_);
  return split_lines() ? Status::loaded : Status::line_too_long;
}

// Code units after the mark, surrogate pairs joined; an unpaired surrogate
// or an odd last byte is refused where it stands.
bool TableText::decode_utf16(const std::string& bytes, bool big_endian) {
  text_.reserve(bytes.size());
  int line = 1, column = 1;
  const auto unit_at = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::uint32_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  };
  std::size_t at = 2;
  for (; at + 1 < bytes.size(); at += 2) {
    std::uint32_t code = unit_at(at);
    // The second unit is read only if both its bytes are there. D83D DE00 joins to 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600; a surrogate without its partner falls to the refusal below.
    if (code >= 0xD800 && code <= 0xDBFF && at + 3 < bytes.size() && unit_at(at + 2) >= 0xDC00 &&
        unit_at(at + 2) <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit_at(at + 2) - 0xDC00);
      at += 2;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      problem_line_ = line;
      problem_column_ = column;
      return false;
    }
    // Columns count characters, so a joined pair advances by one.
    if (code == static_cast<std::uint32_t>(LF)) {
      ++line;
      column = 1;
    } else {
      ++column;
    }
    append_utf8(text_, code);
  }
  // The loop takes two bytes at a time, so a byte left over means an odd length.
  if (at < bytes.size()) {
    problem_line_ = line;
    problem_column_ = column;
    return false;
  }
  return true;
}

bool TableText::split_lines() {
  std::size_t ends = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == CR && i + 1 < text_.size() && text_[i + 1] == LF) ++i;
    if (text_[i] == LF || text_[i] == CR) ++ends;
  }
  line_starts_.clear();
  line_starts_.reserve(ends + 2);
  line_starts_.push_back(0);
  std::size_t start = 0;
  const auto too_long = [&]() {
    problem_line_ = static_cast<int>(line_starts_.size());
    problem_column_ = static_cast<int>(LINE_CAPACITY) + 1;
    return false;
  };
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (i - start > LINE_CAPACITY) return too_long();
    if (text_[i] != LF && text_[i] != CR) continue;
    if (text_[i] == CR && i + 1 < text_.size() && text_[i + 1] == LF) ++i;
    start = i + 1;
    line_starts_.push_back(static_cast<std::uint32_t>(start));
  }
  if (text_.size() - start > LINE_CAPACITY) return too_long();
  if (start < text_.size()) line_starts_.push_back(static_cast<std::uint32_t>(text_.size()));
  return true;
}

}  // namespace kav::import
