// SPDX-License-Identifier: MIT
#include "common/shown_name.h"

#include "common/utf8.h"

namespace kav {
namespace {

// A valid UTF-8 character that is shown escaped: the C1 controls U+0080 to
// U+009F (C2 80 to C2 9F) and the bidirectional controls U+202A to U+202E
// (E2 80 AA to E2 80 AE) and U+2066 to U+2069 (E2 81 A6 to E2 81 A9), which
// reorder what follows them on the line.
bool is_escaped_character(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
  if (character.size() == 2) return byte(0) == 0xC2 && byte(1) <= 0x9F;
  if (character.size() != 3 || byte(0) != 0xE2) return false;
  if (byte(1) == 0x80) return byte(2) >= 0xAA && byte(2) <= 0xAE;
  if (byte(1) == 0x81) return byte(2) >= 0xA6 && byte(2) <= 0xA9;
  return false;
}

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

class ShownText {
 public:
  ShownText(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

  // Appends one unit whole, or nothing and stops for good.
  bool append(const char* bytes, std::size_t count) {
    if (full_ || capacity_ - length_ < count) {
      full_ = true;
      return false;
    }
    for (std::size_t i = 0; i < count; ++i) out_[length_ + i] = bytes[i];
    length_ += count;
    return true;
  }
  bool append_hex_escapes(std::string_view bytes) {
    char escapes[4 * SHOWN_BYTES_PER_BYTE];
    std::size_t count = 0;
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      escapes[count++] = '\\';
      escapes[count++] = 'x';
      escapes[count++] = HEX_DIGITS[byte >> 4];
      escapes[count++] = HEX_DIGITS[byte & 0xF];
    }
    return append(escapes, count);
  }
  std::size_t length() const { return length_; }

 private:
  char* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool full_ = false;
};

}  // namespace

std::size_t show_name(std::string_view name, char* out, std::size_t capacity) {
  ShownText shown(out, capacity);
  std::size_t at = 0;
  while (at < name.size()) {
    const auto byte = static_cast<unsigned char>(name[at]);
    bool fitted;
    std::size_t taken = 1;
    if (byte < 0x20 || byte == 0x7F) {
      const char caret[2] = {'^', static_cast<char>(byte == 0x7F ? '?' : byte + 0x40)};
      fitted = shown.append(caret, 2);
    } else if (byte < 0x80) {
      fitted = shown.append(name.data() + at, 1);
    } else if (const std::size_t length = utf8_sequence_length(name, at); length > 0) {
      taken = length;
      const std::string_view character = name.substr(at, length);
      fitted = is_escaped_character(character) ? shown.append_hex_escapes(character)
                                               : shown.append(character.data(), length);
    } else if (byte <= 0x9F) {
      fitted = shown.append_hex_escapes(name.substr(at, 1));
    } else {
      fitted = shown.append(name.data() + at, 1);
    }
    if (!fitted) break;
    at += taken;
  }
  return shown.length();
}

void append_shown_name(std::string_view name, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + name.size() * SHOWN_BYTES_PER_BYTE);
  out.resize(at + show_name(name, out.data() + at, name.size() * SHOWN_BYTES_PER_BYTE));
}

}  // namespace kav
