// SPDX-License-Identifier: MIT
#include "import/date_order.h"

#include <algorithm>

#include "import/ascii_text.h"
#include "import/time_of_day.h"

namespace kav::import {

namespace {

constexpr DateOrder ORDERS[] = {DateOrder::mdy, DateOrder::dmy, DateOrder::ymd};

// One or two digits (a third is not part of a day or a month).
bool day_or_month(std::string_view text, std::size_t& at, int& value) {
  if (at >= text.size() || !is_digit(text[at])) return false;
  value = text[at++] - '0';
  if (at < text.size() && is_digit(text[at])) value = value * 10 + (text[at++] - '0');
  return at >= text.size() || !is_digit(text[at]);
}

bool year_digits(std::string_view text, std::size_t& at, int& value) {
  value = 0;
  for (int i = 0; i < 4; ++i, ++at) {
    if (at >= text.size() || !is_digit(text[at])) return false;
    value = value * 10 + (text[at] - '0');
  }
  return at >= text.size() || !is_digit(text[at]);
}

bool is_date_separator(char c) {
  return c == '/' || c == '.' || c == '-';
}

// The date at the start of the text, in the order given.
bool scan_date(std::string_view text, std::size_t& at, DateOrder order, CalendarDate& date) {
  int first = 0, second = 0, third = 0;
  const bool year_first = order == DateOrder::ymd;
  if (!(year_first ? year_digits(text, at, first) : day_or_month(text, at, first))) return false;
  if (at >= text.size() || !is_date_separator(text[at])) return false;
  const char separator = text[at++];
  if (!day_or_month(text, at, second)) return false;
  if (at >= text.size() || text[at++] != separator) return false;
  if (!(year_first ? day_or_month(text, at, third) : year_digits(text, at, third))) return false;
  switch (order) {
    case DateOrder::mdy:
      date = CalendarDate{third, first, second};
      break;
    case DateOrder::dmy:
      date = CalendarDate{third, second, first};
      break;
    case DateOrder::ymd:
      date = CalendarDate{first, second, third};
      break;
  }
  return true;
}

// The time of day to the end of the text: a 24-hour time with an optional
// zone, or a 12-hour time with AM or PM.
bool scan_clock(std::string_view text, std::size_t& at, TimeOfDay& time, std::optional<int>& zone) {
  zone.reset();
  if (!scan_time_of_day(text, at, 1, time)) return false;
  if (at == text.size()) return true;
  if (apply_am_pm(text.substr(at), time)) {
    at = text.size();
    return true;
  }
  int minutes = 0;
  if (!scan_zone(text, at, minutes)) return false;
  zone = minutes;
  return true;
}

}  // namespace

std::string_view date_order_name(DateOrder order) {
  switch (order) {
    case DateOrder::mdy:
      return "mdy";
    case DateOrder::dmy:
      return "dmy";
    case DateOrder::ymd:
      return "ymd";
  }
  return "ymd";
}

std::optional<DateOrder> date_order_from_name(std::string_view name) {
  for (const DateOrder order : ORDERS) {
    if (name == date_order_name(order)) return order;
  }
  return std::nullopt;
}

std::string_view date_order_words(DateOrder order) {
  switch (order) {
    case DateOrder::mdy:
      return "month/day/year";
    case DateOrder::dmy:
      return "day/month/year";
    case DateOrder::ymd:
      return "year/month/day";
  }
  return "year/month/day";
}

std::optional<CalendarDate> read_date(std::string_view text, DateOrder order) {
  std::size_t at = 0;
  CalendarDate date;
  // A date past its limits is no date: the midnight that begins it checks them.
  if (!scan_date(text, at, order, date) || at != text.size() || !make_time_stamp(date, TimeOfDay{}, {}))
    return std::nullopt;
  return date;
}

std::optional<TimeStamp> read_date_time(std::string_view cell, DateOrder order) {
  std::size_t at = 0;
  CalendarDate date;
  if (!scan_date(cell, at, order, date) || at >= cell.size()) return std::nullopt;
  if (cell[at] == 'T' || cell[at] == 't') {
    ++at;
  } else {
    if (cell[at] != ' ') return std::nullopt;
    while (at < cell.size() && cell[at] == ' ') ++at;
  }
  TimeOfDay time;
  std::optional<int> zone;
  if (!scan_clock(cell, at, time, zone)) return std::nullopt;
  return make_time_stamp(date, time, zone);
}

std::optional<TimeStamp> read_date_and_time(std::string_view date, std::string_view time, DateOrder order) {
  const std::optional<CalendarDate> day = read_date(date, order);
  if (!day) return std::nullopt;
  std::size_t at = 0;
  TimeOfDay clock;
  std::optional<int> zone;
  if (!scan_clock(time, at, clock, zone)) return std::nullopt;
  return make_time_stamp(*day, clock, zone);
}

unsigned date_orders_of(std::string_view text, bool date_alone) {
  unsigned orders = 0;
  for (const DateOrder order : ORDERS) {
    const bool reads =
        date_alone ? read_date(text, order).has_value() : read_date_time(text, order).has_value();
    if (reads) orders |= 1u << static_cast<int>(order);
  }
  return orders;
}

void DateOrderEvidence::add(std::string_view cell, int line) {
  if (first_.line == 0) first_.keep(cell, line);
  const unsigned orders = date_orders_of(cell, date_alone_);
  for (const DateOrder order : ORDERS) {
    Shown& excluded = excluded_[static_cast<int>(order)];
    if (excluded.line == 0 && !has_date_order(orders, order)) excluded.keep(cell, line);
  }
  if (orders == 0 && no_date_.line == 0) no_date_.keep(cell, line);
  possible_ &= orders;
}

namespace {

std::string shown(std::string_view cell, int line) {
  return "\"" + std::string(cell) + "\" (line " + std::to_string(line) + ")";
}

}  // namespace

DateOrderChoice choose_date_order(const DateOrderEvidence& evidence, std::optional<DateOrder> given) {
  DateOrderChoice choice;
  if (given) {
    if (has_date_order(evidence.possible(), *given)) {
      choice.order = given;
    } else {
      choice.line = evidence.excluded_at(*given);
      choice.problem = shown(evidence.excluded_cell(*given), choice.line) + " is no date " +
                       std::string(date_order_words(*given)) + " as --date-order " +
                       std::string(date_order_name(*given)) + " reads them";
    }
    return choice;
  }
  const unsigned possible = evidence.possible();
  const bool mdy = has_date_order(possible, DateOrder::mdy), dmy = has_date_order(possible, DateOrder::dmy);
  if (mdy && dmy) {
    choice.line = evidence.first_line();
    choice.problem = "dates such as " + shown(evidence.first_cell(), choice.line) +
                     " read month/day/year and day/month/year, and no day above 12 tells which: "
                     "--date-order mdy or --date-order dmy says it";
    return choice;
  }
  if (evidence.no_date_at() > 0) {
    choice.line = evidence.no_date_at();
    choice.problem = shown(evidence.no_date_cell(), choice.line) + " is no date in any order";
    return choice;
  }
  if (possible == 0) {
    choice.problem = "no order reads every date:";
    const char* separator = " not ";
    for (const DateOrder order : ORDERS) {
      choice.problem += separator + std::string(date_order_words(order)) + " " +
                        shown(evidence.excluded_cell(order), evidence.excluded_at(order));
      separator = ", not ";
    }
    choice.line = std::max({evidence.excluded_at(DateOrder::mdy), evidence.excluded_at(DateOrder::dmy),
                            evidence.excluded_at(DateOrder::ymd)});
    return choice;
  }
  for (const DateOrder order : ORDERS) {
    if (has_date_order(possible, order)) choice.order = order;
  }
  if (*choice.order != DateOrder::ymd) {
    // The day above 12 that ruled the other order out.
    const DateOrder other = *choice.order == DateOrder::mdy ? DateOrder::dmy : DateOrder::mdy;
    choice.said = "dates read " + std::string(date_order_words(*choice.order)) + ", as " +
                  shown(evidence.excluded_cell(other), evidence.excluded_at(other)) + " shows";
  }
  return choice;
}

}  // namespace kav::import
