// SPDX-License-Identifier: MIT
#include "common/table_escapes.h"

#include <charconv>

#include "common/utf8.h"

namespace kav {
namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

void append_hex_byte(unsigned char byte, std::string& out) {
  out.push_back(HEX_DIGITS[byte >> 4]);
  out.push_back(HEX_DIGITS[byte & 0xF]);
}

}  // namespace

void append_shortest(float value, std::string& out) {
  char digits[32];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

void append_tsv_text(std::string_view text, std::string& out) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out.append("\\\\");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out.append("\\x");
          append_hex_byte(byte, out);
        } else {
          out.push_back(c);
        }
    }
  }
}

void append_csv_text(std::string_view text, std::string& out) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void append_json_string(std::string_view text, std::string& out) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const std::size_t length = utf8_sequence_length(text, i);
      if (length == 0) {
        out.append("\\udc");
        append_hex_byte(byte, out);
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        if (byte < 0x20) {
          out.append("\\u00");
          append_hex_byte(byte, out);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

std::optional<TableFormat> table_format_from(std::string_view text) {
  if (text == "tsv") return TableFormat::tsv;
  if (text == "csv") return TableFormat::csv;
  if (text == "jsonl") return TableFormat::jsonl;
  return std::nullopt;
}

void append_text_cell(TableFormat format, std::string_view text, std::string& out) {
  switch (format) {
    case TableFormat::tsv:
      append_tsv_text(text, out);
      break;
    case TableFormat::csv:
      append_csv_text(text, out);
      break;
    case TableFormat::jsonl:
      append_json_string(text, out);
      break;
  }
}

}  // namespace kav
