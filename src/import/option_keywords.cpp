// SPDX-License-Identifier: MIT
#include "import/option_keywords.h"

#include <algorithm>

#include "import/ascii_text.h"
#include "import/table_options.h"

namespace kav::import {
namespace {

constexpr OptionKeyword KEYWORDS[] = {
    {"--delimiter", "delimiter", KeywordValue::word},
    {"--columns", "columns", KeywordValue::pair},
    {"--skip", "skip", KeywordValue::count},
    {"--header-line", "header_line", KeywordValue::count},
    {"--time-unit", "time_unit", KeywordValue::word},
    {"--drop-missing", "drop_missing", KeywordValue::flag},
    {"--keep-missing", "keep_missing", KeywordValue::flag},
    {"--range", "range", KeywordValue::range},
    {"--every", "every", KeywordValue::count},
    {"--first", "first", KeywordValue::count},
    {"--around-minimum", "around_minimum", KeywordValue::count},
    {"--trim-to-dip", "trim_to_dip", KeywordValue::margin},
    {"--detrend", "detrend", KeywordValue::flag},
    {"--time-offset", "t_offset", KeywordValue::offset},
    {"--date-order", "date_order", KeywordValue::word},
    {"--decimal-mark", "decimal_mark", KeywordValue::word},
};

bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}

bool is_name_character(char c) {
  return is_lower(c) || is_digit(c) || c == '-' || c == '_' || (c >= 'A' && c <= 'Z');
}

// A value written as a placeholder: capitals, digits and the marks between
// parts, at least one capital ("N", "T1:T2", "DATE+TIME,X").
bool is_placeholder(std::string_view word) {
  bool capital = false;
  for (const char c : word) {
    if (c >= 'A' && c <= 'Z') {
      capital = true;
    } else if (!is_digit(c) && c != '+' && c != ',' && c != ':' && c != '_') {
      return false;
    }
  }
  return capital;
}

// Whether the option takes `value`, as the command line would.
bool takes(std::string_view option, std::string_view value) {
  for (const arguments::OptionRule& rule : table_options()) {
    if (rule.long_name != option) continue;
    arguments::ScannedOption scanned;
    scanned.key = rule.key;
    scanned.spelled = option;
    scanned.value = value;
    ImportOptions scratch;
    return apply_table_option(scanned, scratch).empty();
  }
  return false;
}

// The word from `at` to the next blank or line end, less the marks that end
// a clause after it ("(--date-order mdy)", "--header-line 0.").
std::string_view word_at(std::string_view message, std::size_t at) {
  std::size_t end = at;
  while (end < message.size() && message[end] != ' ' && message[end] != '\n' && message[end] != '"') ++end;
  std::string_view word = message.substr(at, end - at);
  while (!word.empty() && std::string_view("),;:.").find(word.back()) != std::string_view::npos) {
    word.remove_suffix(1);
  }
  return word;
}

// A text as a Python literal: 'Date+Time'.
std::string python_text(std::string_view text) {
  std::string literal = "'";
  for (const char c : text) {
    if (c == '\\' || c == '\'') literal += '\\';
    literal += c;
  }
  return literal + "'";
}

// One part of a pair: a number or a placeholder as it is, a name as a text.
std::string pair_part(std::string_view part) {
  const bool number = !part.empty() && std::all_of(part.begin(), part.end(), is_digit);
  return number || is_placeholder(part) ? std::string(part) : python_text(part);
}

std::string keyword_with(const OptionKeyword& keyword, std::string_view value) {
  const std::string name(keyword.keyword);
  switch (keyword.value) {
    case KeywordValue::flag:
      return name + "=True";
    case KeywordValue::count:
      return name + "=" + std::string(value);
    case KeywordValue::word:
      return name + "=" + (is_placeholder(value) ? std::string(value) : python_text(value));
    case KeywordValue::pair: {
      const std::size_t comma = value.find(',');
      return name + "=(" + pair_part(value.substr(0, comma)) + ", " + pair_part(value.substr(comma + 1)) +
             ")";
    }
    case KeywordValue::range: {
      const std::size_t colon = value.find(':');
      return name + "=(" + std::string(value.substr(0, colon)) + ", " + std::string(value.substr(colon + 1)) +
             ")";
    }
    case KeywordValue::margin:
      return name + "=" + (value.empty() ? std::string("True") : std::string(value));
    case KeywordValue::offset:
      return name + "=" + (value == "auto" ? python_text(value) : std::string(value));
  }
  return name;
}

}  // namespace

std::span<const OptionKeyword> option_keywords() {
  return KEYWORDS;
}

const OptionKeyword* keyword_of(std::string_view option) {
  for (const OptionKeyword& keyword : KEYWORDS) {
    if (keyword.option == option) return &keyword;
  }
  return nullptr;
}

std::string in_keyword_form(std::string_view message) {
  std::string shown;
  shown.reserve(message.size());
  bool in_quotes = false;
  std::size_t i = 0;
  while (i < message.size()) {
    const char c = message[i];
    const bool option_starts = !in_quotes && c == '-' && i + 2 < message.size() && message[i + 1] == '-' &&
                               is_lower(message[i + 2]) && (i == 0 || !is_name_character(message[i - 1]));
    if (!option_starts) {
      if (c == '"') in_quotes = !in_quotes;
      shown += c;
      ++i;
      continue;
    }
    std::size_t end = i + 2;
    while (end < message.size() &&
           (is_lower(message[end]) || is_digit(message[end]) || message[end] == '-')) {
      ++end;
    }
    const std::string_view option = message.substr(i, end - i);
    const OptionKeyword* const keyword = keyword_of(option);
    if (keyword == nullptr) {
      shown += option;
      i = end;
      continue;
    }
    // Its value: after "=", or the next word where the option takes one.
    std::string_view value;
    const bool attached = end < message.size() && message[end] == '=';
    if ((attached || (end < message.size() && message[end] == ' ')) && keyword->value != KeywordValue::flag) {
      const std::string_view word = word_at(message, end + 1);
      if (!word.empty() && (is_placeholder(word) || takes(option, word))) {
        value = word;
        end += 1 + word.size();
      }
    }
    shown += value.empty() && keyword->value != KeywordValue::flag && keyword->value != KeywordValue::margin
                 ? std::string(keyword->keyword)
                 : keyword_with(*keyword, value);
    i = end;
    // Options given together ("--trim-to-dip --every 2") are keywords in one call.
    if (message.substr(i, 3) == " --") {
      std::size_t next = i + 3;
      while (next < message.size() && (is_lower(message[next]) || message[next] == '-')) ++next;
      if (keyword_of(message.substr(i + 1, next - i - 1)) != nullptr) shown += ',';
    }
  }
  return shown;
}

}  // namespace kav::import
