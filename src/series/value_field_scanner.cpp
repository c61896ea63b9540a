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

}  // namespace

void ValueFieldScanner::fault(int failure_class, int code) const {
  report_io_failure(failure_class, code, file_label_);
}

void ValueFieldScanner::add_character(int c) {
  if (length_ == VALUE_FIELD_CAPACITY) fault(CLASS_DATA_FORMAT, CODE_DATA_FORMAT);
  text_[length_++] = static_cast<char>(c);
}

// "3", "+3", "16#A", "#a", "2#11" are repeat counts of 3, 3, 10, 10, 3; the
// sign stands in front of the base. Zero and negative counts are refused.
void ValueFieldScanner::start_repeat() {
  std::string_view count_text = text();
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
        fault(CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT);
      }
      base = written_base;
    }
    count_text.remove_prefix(hash + 1);
  }
  std::int32_t count = 0;
  if (!read_integer(count_text, base, MAX_REPEAT_COUNT, count) || negative || count == 0 ||
      count > MAX_REPEAT_COUNT) {
    fault(CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT);
  }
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

bool ValueFieldScanner::scan_plain_number(float& value) {
  if (repeat_counter_ != 0) {
    // scan_value_field would serve the current field again without reading.
    if (!repeated_value_known_) return false;
    --repeat_counter_;
    value = repeated_value_;
    return true;
  }
  if (last_separator_ == Separator::slash) return false;
  const std::string_view bytes = source_.plain_bytes();
  const std::size_t size = bytes.size();
  auto line_end_at = [&](std::size_t at) {
    return bytes[at] == '\r' && at + 1 < size && bytes[at + 1] == '\n';
  };

  // Blanks and line ends before the field, a run of blanks eight at a time.
  constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020u;
  auto eight_blanks_at = [&](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word == EIGHT_BLANKS;
  };
  std::size_t at = 0;
  for (; at < size; ++at) {
    if (bytes[at] == ' ') {
      // A run of blanks: past its first, eight at a time (16 bytes ahead
      // leave the loop at least eight to look at).
      if (at + 1 < size && bytes[at + 1] == ' ') {
        while (size - at >= 16 && eight_blanks_at(at + 1)) at += 8;
      }
      continue;
    }
    if (bytes[at] == '\t') continue;
    if (!line_end_at(at)) break;
    ++at;
  }
  if (at == size) return false;

  // The number, or a repeat count (decimal digits and an asterisk) and the
  // number; other forms of the count, and counts that scan_value_field
  // refuses, are left to it.
  const std::size_t field_start = at;
  std::int32_t count = 1;
  float number = 0.0f;
  std::size_t length;
  if (at + 2 < size && bytes[at + 1] == '*' && bytes[at] >= '1' && bytes[at] <= '9') {
    // A count of one digit, the common case.
    count = bytes[at] - '0';
    at += 2;
    length = convert_plain_number(bytes.substr(at), number);
    if (length == 0) return false;
  } else if ((length = convert_plain_number(bytes.substr(at), number)) == 0) {
    return false;
  } else if (at + length < size && bytes[at + length] == '*') {
    constexpr std::size_t COUNT_DIGITS = 5;  // MAX_REPEAT_COUNT has five
    if (length > COUNT_DIGITS) return false;
    count = 0;
    for (std::size_t k = at; k < at + length; ++k) {
      if (bytes[k] < '0' || bytes[k] > '9') return false;
      count = count * 10 + (bytes[k] - '0');
    }
    if (count == 0 || count > MAX_REPEAT_COUNT) return false;
    at += length + 1;
    length = convert_plain_number(bytes.substr(at), number);
    if (length == 0) return false;
  }
  if (length > VALUE_FIELD_CAPACITY) return false;
  const std::size_t number_start = at;
  at += length;
  if (at == size) return false;
  Separator separator = Separator::blank;
  bool line_ended = false;
  if (bytes[at] == ',') {
    separator = Separator::comma;
  } else if (line_end_at(at)) {
    line_ended = true;
    ++at;
  } else if (bytes[at] != ' ' && bytes[at] != '\t') {
    return false;
  }
  source_.take_plain_bytes(at + 1, line_ended);

  repeat_given_ = number_start != field_start;
  if (repeat_given_) {
    // As scan_value_field leaves a repeated field: its text and the count.
    std::memcpy(text_, bytes.data() + number_start, length);
    length_ = static_cast<int>(length);
    repeat_counter_ = static_cast<std::uint16_t>(count - 1);
    repeated_value_known_ = true;
    repeated_value_ = number;
  } else {
    length_ = 0;
  }
  last_separator_ = separator;
  current_ = Field::number_text;
  value = number;
  return true;
}

ValueFieldScanner::Field ValueFieldScanner::scan_value_field() {
  if (repeat_counter_ != 0) {
    --repeat_counter_;
    return current_;
  }
  length_ = 0;
  repeat_given_ = false;
  if (last_separator_ == Separator::slash) {
    current_ = Field::list_end;
    return current_;
  }

  bool in_parentheses = false;
  for (;;) {
    const int c = source_.next_character();
    if (c == SeriesTextSource::END_OF_DATA) return Field::end_of_data;

    if (is_blank(c)) {
      // Blanks before a field (and empty lines) are passed over, but a blank
      // after "r*" ends the field as r nulls.
      if (in_parentheses || (length_ == 0 && repeat_counter_ == 0)) continue;
      return complete_field(Separator::blank);
    }
    switch (c) {
      case '(':
        if (length_ > 0) break;
        in_parentheses = true;
        continue;
      case ')':
        if (!in_parentheses) break;
        return complete_field(Separator::blank);
      case '\'':
        if (length_ > 0) break;
        return scan_quoted_text();
      case '*':
        if (in_parentheses) fault(CLASS_LIST_DIRECTED, CODE_MISPLACED_ASTERISK);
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
        if (in_parentheses) break;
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
