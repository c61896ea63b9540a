// SPDX-License-Identifier: MIT
#include "picture/xml_text.h"

#include "common/utf8.h"

namespace kav::picture {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence of a non-ASCII character at
// the start of `text`, or 0 if there is none; U+FFFE and U+FFFF, which XML
// does not allow, count as none.
std::size_t xml_sequence_length(std::string_view text) {
  const std::size_t length = utf8_sequence_length(text, 0);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (length == 3 && byte(0) == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return 0;
  return length;
}

}  // namespace

std::size_t character_length(std::string_view text) {
  if (static_cast<unsigned char>(text[0]) < 0x80) return 1;
  const std::size_t length = xml_sequence_length(text);
  return length == 0 ? 1 : length;
}

std::string xml_escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = xml_sequence_length(text.substr(i));
      if (length == 0) {
        escaped += REPLACEMENT;
        ++i;
      } else {
        escaped += text.substr(i, length);
        i += length;
      }
      continue;
    }
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          escaped += REPLACEMENT;
        } else {
          escaped += static_cast<char>(c);
        }
    }
    ++i;
  }
  return escaped;
}

}  // namespace kav::picture
