/*
 * Cuts text into characters and rewrites them for XML. One scanner, utf8_sequence_length, decides
 * what counts as a well-formed non-ASCII character, and both xml_escaped and character_length ask
 * it, so a change to its rules moves both together. Bytes it rejects are taken singly, which keeps
 * every loop over the text moving forward.
 */
#include "picture/xml_text.h"

namespace kav::picture {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence of a non-ASCII character at
// the start of `text`, or 0 if there is none (overlong forms, surrogates and
// values beyond U+10FFFF are not well formed).
std::size_t utf8_sequence_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // The bounds test comes first, so a sequence cut off by the end of the text is rejected without
  // reading past it.
  const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  const unsigned char lead = byte(0);
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;                      // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;                     // surrogate
    if (lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  // A stray continuation byte (80 to BF), C0, C1 and F5 to FF end up here.
  return 0;
}

}  // namespace

std::size_t character_length(std::string_view text) {
  if (static_cast<unsigned char>(text[0]) < 0x80) return 1;
  const std::size_t length = utf8_sequence_length(text);
  return length == 0 ? 1 : length;
}

std::string xml_escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence_length(text.substr(i));
      // Only one byte is skipped, so the next one is judged afresh: E2 82 followed by "A" gives
      // two replacements and then the "A".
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
        // Tabs and line breaks are replaced too, so the result holds no ASCII control character.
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
