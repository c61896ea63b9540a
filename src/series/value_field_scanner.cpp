// SPDX-License-Identifier: MIT
#include "series/value_field_scanner.h"

#include <cstring>

#include "common/run_failure.h"
#include "series/decimal_conversion.h"

namespace kav {
namespace {

constexpr int MIN_REPEAT_BASE = 2;
constexpr int MAX_REPEAT_BASE = 36;
constexpr int DEFAULT_HASH_BASE = 16;  // "#A" alone is base 16

bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == SeriesTextSource::LINE_END;
}

// The value of a digit in bases up to 36 (letters in either case above 9),
// or -1.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// Reads digits in the given base into value, stopping early once value
// exceeds limit. Returns false when text is empty or holds a character that
// is not a digit of the base.
bool read_integer(std::string_view text, int base, std::int32_t limit, std::int32_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    const int digit = digit_value(c);
    if (digit < 0 || digit >= base) return false;
    if (value <= limit) value = value * base + digit;
  }
  return true;
}

// "3", "+3", "16#A", "#a", "2#11" are repeat counts of 3, 3, 10, 10, 3; the
// sign stands in front of the base. Zero and negative counts, and counts
// beyond MAX_REPEAT_COUNT, are refused (false).
bool repeat_count_of(std::string_view count_text, std::int32_t& count) {
  bool negative = false;
  if (!count_text.empty() && (count_text.front() == '+' || count_text.front() == '-')) {
    negative = count_text.front() == '-';
    count_text.remove_prefix(1);
  }
  int base = 10;
  if (const std::size_t hash = count_text.find('#'); hash != std::string_view::npos) {
    base = DEFAULT_HASH_BASE;
    if (hash > 0) {
      std::int32_t written_base = 0;
      if (!read_integer(count_text.substr(0, hash), 10, MAX_REPEAT_BASE, written_base) ||
          written_base < MIN_REPEAT_BASE || written_base > MAX_REPEAT_BASE) {
        return false;
      }
      base = written_base;
    }
    count_text.remove_prefix(hash + 1);
  }
  constexpr std::int32_t LARGEST = ValueFieldScanner::MAX_REPEAT_COUNT;
  return read_integer(count_text, base, LARGEST, count) && !negative && count != 0 && count <= LARGEST;
}

// Whether scan_value_field adds c to a field that is not empty (a blank, a
// comma, a slash or an asterisk ends it, and so does ")" in parentheses),
// told apart by a table; a CR and the byte 26 are not taken here either:
// only the source can tell what they are.
struct FieldCharacters {
  bool outside[256] = {};
  bool inside[256] = {};  // in parentheses
  constexpr FieldCharacters() {
    for (int c = 0; c < 256; ++c) {
      const bool ends = c == ' ' || c == '\t' || c == '\r' || c == 26 || c == ',' || c == '/' || c == '*';
      outside[c] = !ends;
      inside[c] = !ends && c != ')';
    }
  }
};
constexpr FieldCharacters FIELD_CHARACTERS;

// The end of the run of blanks, tabs and line ends (CR LF) in bytes from
// at on, a run of one blank or of empty lines eight bytes at a time;
// line_ended tells whether the run ends with a line end (it is left alone
// when the run is empty).
std::size_t blank_run_end(std::string_view bytes, std::size_t at, bool& line_ended) {
  const std::size_t size = bytes.size();
  // 16 bytes ahead leave the loop at least eight to look at.
  auto skip_words = [&](std::uint64_t pattern) {
    for (std::uint64_t word; size - at >= 16; at += 8) {
      std::memcpy(&word, bytes.data() + at + 1, sizeof word);
      if (word != pattern) break;
    }
  };
  for (; at < size; ++at) {
    const char c = bytes[at];
    if (c == ' ' || c == '\t') {
      line_ended = false;
      if (at + 1 < size && bytes[at + 1] == c)
        skip_words(0x0101010101010101u * static_cast<unsigned char>(c));
      continue;
    }
    if (c != '\r' || at + 1 == size || bytes[at + 1] != '\n') break;
    ++at;
    std::uint64_t four_line_ends;
    std::memcpy(&four_line_ends, "\r\n\r\n\r\n\r\n", sizeof four_line_ends);
    skip_words(four_line_ends);
    line_ended = true;
  }
  return at;
}

}  // namespace

void ValueFieldScanner::fault(int failure_class, int code) const {
  report_io_failure(failure_class, code, file_label_);
}

void ValueFieldScanner::add_character(int c) {
  if (length_ == VALUE_FIELD_CAPACITY) fault(CLASS_DATA_FORMAT, CODE_DATA_FORMAT);
  text_[length_++] = static_cast<char>(c);
}

void ValueFieldScanner::start_repeat() {
  std::int32_t count = 0;
  if (!repeat_count_of(text(), count)) fault(CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT);
  repeat_counter_ = static_cast<std::uint16_t>(count - 1);
  repeat_given_ = true;
  repeated_value_known_ = false;
  length_ = 0;
}

ValueFieldScanner::Field ValueFieldScanner::complete_field(Separator separator) {
  last_separator_ = separator;
  if (length_ > 0) {
    current_ = Field::number_text;
  } else if (separator == Separator::slash && !repeat_given_) {
    current_ = Field::list_end;  // the slash itself, not a null written before it
  } else {
    current_ = Field::null;
  }
  return current_;
}

// After the opening apostrophe: everything up to a lone apostrophe belongs
// to the text, except line ends; the character after the closing apostrophe
// is the separator.
ValueFieldScanner::Field ValueFieldScanner::scan_quoted_text() {
  for (;;) {
    const int c = source_.next_character();
    if (c == SeriesTextSource::END_OF_DATA) return Field::end_of_data;
    if (c == SeriesTextSource::LINE_END) continue;
    if (c != '\'') {
      add_character(c);
      continue;
    }
    const int following = source_.next_character();
    if (following == '\'') {
      add_character('\'');
      continue;
    }
    if (following == SeriesTextSource::END_OF_DATA) return Field::end_of_data;
    last_separator_ = following == ','   ? Separator::comma
                      : following == '/' ? Separator::slash
                                         : Separator::blank;
    current_ = Field::quoted_text;
    return current_;
  }
}

void ValueFieldScanner::accept_number(Separator separator, float number) {
  if (repeat_given_) {
    // As scan_value_field leaves a repeated field: its text and the count
    // running; the value is known, so that the repeats need no conversion.
    repeated_value_known_ = true;
    repeated_value_ = number;
  } else {
    length_ = 0;
  }
  last_separator_ = separator;
  current_ = Field::number_text;
  resuming_ = false;
}

bool ValueFieldScanner::scan_plain_number(float& value) {
  if (repeat_counter_ != 0) {
    // scan_value_field would serve the current field again without reading.
    if (!repeated_value_known_) return false;
    --repeat_counter_;
    value = repeated_value_;
    return true;
  }
  if (last_separator_ == Separator::slash) return false;
  // A field begins, as in scan_value_field; from here on whatever this call
  // takes before it gives up is where scan_value_field goes on.
  length_ = 0;
  repeat_given_ = false;
  in_parentheses_ = false;
  resuming_ = true;

  // Blanks, line ends and a comma after blanks before the field, across the
  // buffers.
  std::string_view bytes;
  std::size_t at = 0;
  bool line_ended = false;
  auto line_end_at = [&](std::size_t k) {
    return bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n';
  };
  for (;;) {
    bytes = source_.plain_bytes();
    const std::size_t size = bytes.size();
    if (size == 0) return false;
    line_ended = false;
    // Mostly the field starts right away: its separator went with the last.
    const char first = bytes[0];
    const bool field_first = first != ' ' && first != '\t' && first != '\r' && first != ',';
    for (at = field_first ? 0 : blank_run_end(bytes, 0, line_ended); at < size && bytes[at] == ',';
         at = blank_run_end(bytes, at + 1, line_ended)) {
      line_ended = false;
      if (last_separator_ == Separator::blank) {
        // The comma belongs to the blanks that ended the previous field.
        last_separator_ = Separator::comma;
        continue;
      }
      // A second comma: this item is a null.
      source_.take_plain_bytes(at + 1, false);
      current_ = Field::null;
      resuming_ = false;
      return true;
    }
    if (at < size && !(bytes[at] == '\r' && at + 1 == size)) break;
    source_.take_plain_bytes(at, line_ended);
    if (at == size) continue;
    // A CR is the last byte in memory: the next one tells whether it ends
    // the line.
    const int next = source_.next_character();
    if (next == SeriesTextSource::LINE_END) continue;
    add_character(next);  // a lone CR begins the field
    return false;
  }

  // The common field in one pass: a number, perhaps behind a repeat count
  // or in parentheses, standing whole in these bytes, then a blank, a comma
  // or a line end (or ")"). Everything else goes piece by piece.
  const std::size_t size = bytes.size();
  const std::size_t field_start = at;
  std::int32_t count = 1;
  float number = 0.0f;
  std::size_t length = 0;
  const bool parenthesised = bytes[at] == '(';
  if (parenthesised) {
    // Blanks after "(" are passed over; an asterisk inside is a fault that
    // the character path raises.
    for (++at; at < size && (bytes[at] == ' ' || bytes[at] == '\t');) ++at;
    length = convert_plain_number(bytes.substr(at), number);
  } else if (at + 2 < size && bytes[at + 1] == '*' && bytes[at] >= '1' && bytes[at] <= '9') {
    // A count of one digit, the common case.
    count = bytes[at] - '0';
    at += 2;
    length = convert_plain_number(bytes.substr(at), number);
  } else if (at + 3 < size && (bytes[at + 1] == '#' || bytes[at + 2] == '#')) {
    // A count in another base, "b#digits*": its characters up to the
    // asterisk, as scan_value_field gathers them.
    constexpr std::size_t COUNT_CHARACTERS = 24;  // a sign, "36#" and 16 binary digits, with room
    std::size_t star = at;
    while (star < size && star - at < COUNT_CHARACTERS &&
           FIELD_CHARACTERS.outside[static_cast<unsigned char>(bytes[star])])
      ++star;
    length = 0;
    if (star < size && bytes[star] == '*' && repeat_count_of(bytes.substr(at, star - at), count)) {
      at = star + 1;
      length = convert_plain_number(bytes.substr(at), number);
    }
  } else if ((length = convert_plain_number(bytes.substr(at), number)) != 0 && at + length < size &&
             bytes[at + length] == '*') {
    // A decimal count.
    constexpr std::size_t COUNT_DIGITS = 5;  // MAX_REPEAT_COUNT has five
    count = 0;
    for (std::size_t k = at; k < at + length; ++k) {
      if (length > COUNT_DIGITS || bytes[k] < '0' || bytes[k] > '9') {
        count = 0;
        break;
      }
      count = count * 10 + (bytes[k] - '0');
    }
    at += length + 1;
    length = count == 0 || count > MAX_REPEAT_COUNT ? 0 : convert_plain_number(bytes.substr(at), number);
  }
  const std::size_t number_start = at;
  at += length;
  Separator separator = Separator::blank;
  bool separated = length != 0 && length <= VALUE_FIELD_CAPACITY && at < size;
  bool field_line_ended = false;
  if (parenthesised) {
    separated = separated && bytes[at] == ')';
  } else if (separated) {
    if (bytes[at] == ',') {
      separator = Separator::comma;
    } else if (line_end_at(at)) {
      field_line_ended = true;
      ++at;
    } else {
      separated = bytes[at] == ' ' || bytes[at] == '\t';
    }
  }
  if (!separated) {
    source_.take_plain_bytes(field_start, line_ended);
    return scan_field_in_pieces(value);
  }
  source_.take_plain_bytes(at + 1, field_line_ended);
  repeat_given_ = number_start != field_start;
  if (repeat_given_) {
    std::memcpy(text_, bytes.data() + number_start, length);
    length_ = static_cast<int>(length);
    repeat_counter_ = static_cast<std::uint16_t>(count - 1);
  }
  accept_number(separator, number);
  value = number;
  return true;
}

// Takes the field as scan_value_field would, in as many pieces as the
// buffers cut it into: "(" and the blanks after it, the characters of the
// field gathered in text_, a repeat count ended by "*". The field's end, or
// anything unusual, is decided on the whole text; whatever this does not
// take itself (a blank inside parentheses, a slash, a quote, a fault) it
// leaves to scan_value_field at the byte where that begins.
bool ValueFieldScanner::scan_field_in_pieces(float& value) {
  for (;;) {
    const std::string_view bytes = source_.plain_bytes();
    const std::size_t size = bytes.size();
    if (size == 0) return false;
    if (length_ == 0) {
      if (bytes[0] == '(') {
        in_parentheses_ = true;
        source_.take_plain_bytes(1, false);
        continue;
      }
      bool line_ended = false;
      if (const std::size_t blanks = in_parentheses_ ? blank_run_end(bytes, 0, line_ended) : 0; blanks != 0) {
        source_.take_plain_bytes(blanks, line_ended);
        continue;
      }
      if (bytes[0] == '\'') return false;
    }

    const bool* field_character = in_parentheses_ ? FIELD_CHARACTERS.inside : FIELD_CHARACTERS.outside;
    std::size_t end = 0;
    while (end < size && field_character[static_cast<unsigned char>(bytes[end])]) ++end;
    // Beyond the capacity scan_value_field raises the fault, at the
    // character that does not fit.
    const bool fits = end <= static_cast<std::size_t>(VALUE_FIELD_CAPACITY - length_);
    const std::size_t kept = fits ? end : static_cast<std::size_t>(VALUE_FIELD_CAPACITY - length_);
    std::memcpy(text_ + length_, bytes.data(), kept);
    length_ += static_cast<int>(kept);
    if (!fits) {
      source_.take_plain_bytes(kept, false);
      return false;
    }
    if (end == size) {
      // The field goes on in the next buffer.
      source_.take_plain_bytes(end, false);
      continue;
    }

    const char ending = bytes[end];
    if (ending == '*') {
      // A repeat count; scan_value_field raises the faults of a misplaced one.
      std::int32_t count = 0;
      if (in_parentheses_ || repeat_given_ || !repeat_count_of(text(), count)) {
        source_.take_plain_bytes(end, false);
        return false;
      }
      source_.take_plain_bytes(end + 1, false);
      repeat_counter_ = static_cast<std::uint16_t>(count - 1);
      repeat_given_ = true;
      repeated_value_known_ = false;
      length_ = 0;
      continue;
    }

    // The field's text is whole: a number followed by its separator.
    float number = 0.0f;
    if (length_ == 0 || convert_plain_number(text(), number) != static_cast<std::size_t>(length_)) {
      source_.take_plain_bytes(end, false);
      return false;
    }
    if (in_parentheses_ ? ending == ')' : ending == ' ' || ending == '\t' || ending == ',') {
      source_.take_plain_bytes(end + 1, false);
      accept_number(ending == ',' ? Separator::comma : Separator::blank, number);
    } else if (ending == '\r' && !in_parentheses_ && end + 1 < size && bytes[end + 1] == '\n') {
      source_.take_plain_bytes(end + 2, true);
      accept_number(Separator::blank, number);
    } else if (ending == '\r' && !in_parentheses_ && end + 1 == size) {
      // The CR is the last byte in memory: the next one tells whether it
      // ends the line and the field.
      source_.take_plain_bytes(end, false);
      const int next = source_.next_character();
      if (next != SeriesTextSource::LINE_END) {
        add_character(next);  // a lone CR belongs to the field
        return false;
      }
      accept_number(Separator::blank, number);
    } else {
      source_.take_plain_bytes(end, false);
      return false;
    }
    value = number;
    return true;
  }
}

void ValueFieldScanner::pass_blanks() {
  for (;;) {
    const std::string_view bytes = source_.plain_bytes();
    bool line_ended = false;
    const std::size_t end = blank_run_end(bytes, 0, line_ended);
    source_.take_plain_bytes(end, line_ended);
    if (end == 0 || end < bytes.size()) return;
  }
}

ValueFieldScanner::Field ValueFieldScanner::scan_value_field() {
  if (resuming_) {
    // scan_plain_number has begun the field.
    resuming_ = false;
  } else {
    if (repeat_counter_ != 0) {
      --repeat_counter_;
      return current_;
    }
    length_ = 0;
    repeat_given_ = false;
    in_parentheses_ = false;
    if (last_separator_ == Separator::slash) {
      current_ = Field::list_end;
      return current_;
    }
  }

  for (;;) {
    const int c = source_.next_character();
    if (c == SeriesTextSource::END_OF_DATA) return Field::end_of_data;

    if (is_blank(c)) {
      // Blanks before a field (and empty lines) are passed over, but a blank
      // after "r*" ends the field as r nulls.
      if (in_parentheses_ || (length_ == 0 && repeat_counter_ == 0)) {
        pass_blanks();
        continue;
      }
      return complete_field(Separator::blank);
    }
    switch (c) {
      case '(':
        if (length_ > 0) break;
        in_parentheses_ = true;
        continue;
      case ')':
        if (!in_parentheses_) break;
        return complete_field(Separator::blank);
      case '\'':
        if (length_ > 0) break;
        return scan_quoted_text();
      case '*':
        if (in_parentheses_) fault(CLASS_LIST_DIRECTED, CODE_MISPLACED_ASTERISK);
        if (repeat_counter_ != 0) fault(CLASS_LIST_DIRECTED, CODE_REPEATED_ASTERISK);
        start_repeat();
        continue;
      case ',':
        // A comma after the blanks that ended the previous field belongs to
        // the same separator.
        if (length_ == 0 && last_separator_ == Separator::blank && repeat_counter_ == 0) {
          last_separator_ = Separator::comma;
          continue;
        }
        if (in_parentheses_) break;
        return complete_field(Separator::comma);
      case '/':
        return complete_field(Separator::slash);
      default:
        break;
    }
    add_character(c);
  }
}

}  // namespace kav
