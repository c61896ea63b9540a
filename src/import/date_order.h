// SPDX-License-Identifier: MIT
// Dates written in the orders people use, with a time of day:
//   3/4/2024 11:00:00 AM    month/day/year, a 12-hour clock (mdy)
//   4.3.2024 11:00:00       day.month.year, as in Germany (dmy)
//   2024-03-04 10:00:10     year-month-day, ISO (ymd)
// Day and month take one or two digits, the year four (a two-digit year
// leaves the century open and is not read); '/', '.' or '-' separates them,
// the same twice. A blank or a T, then the time of day: "h:mm", "h:mm:ss"
// with up to nine digits of fraction, then optionally AM or PM (a blank
// before it or not, any case: 12 AM is midnight, 12 PM noon, hours 1 to 12)
// and optionally a zone as in an ISO stamp. Every field stays within the
// limits of read_time_stamp (iso_time.h), leap second included.
//
// The date may also stand in one cell and the time of day in the next
// ("2024-03-04" "10:00:10"): read_date_and_time takes the two as one stamp.
//
// Which order a column writes its dates in, its texts tell only where a
// first or second number is above 12: DateOrderEvidence collects that, and
// choose_date_order reads in the order given, the one the dates leave, or
// refuses naming --date-order.
//
// Example: "3/4/2024 11:00:00 PM" in mdy is 2024-03-04T23:00:00, in dmy
// 2024-04-03T23:00:00; "13/4/2024 1:00" reads only in dmy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/iso_time.h"
#include "import/kept_cell.h"

namespace kav::import {

enum class DateOrder { mdy, dmy, ymd };

// "mdy", "dmy", "ymd", as --date-order takes them.
std::string_view date_order_name(DateOrder order);
std::optional<DateOrder> date_order_from_name(std::string_view name);
// "month/day/year", "day/month/year", "year/month/day", for the messages.
std::string_view date_order_words(DateOrder order);

// A date alone, in the order given.
std::optional<CalendarDate> read_date(std::string_view text, DateOrder order);

// A date and a time of day in one cell.
std::optional<TimeStamp> read_date_time(std::string_view cell, DateOrder order);

// A date in one cell (or token) and the time of day in the next.
std::optional<TimeStamp> read_date_and_time(std::string_view date, std::string_view time, DateOrder order);

// The orders in which a text reads as a date with a time of day (or a date
// alone where `date_alone`), as a set of bits: 1 << int(DateOrder).
unsigned date_orders_of(std::string_view text, bool date_alone = false);

inline bool has_date_order(unsigned orders, DateOrder order) {
  return (orders & (1u << static_cast<int>(order))) != 0;
}

// What the cells of a date column say about its order, one cell at a time:
// for each order, the first cell that does not read in it.
class DateOrderEvidence {
 public:
  explicit DateOrderEvidence(bool date_alone = false) : date_alone_(date_alone) {}

  void add(std::string_view cell, int line);

  // The orders in which every cell so far reads.
  unsigned possible() const { return possible_; }
  // The first line whose cell does not read in the order (0: none), and its cell.
  int excluded_at(DateOrder order) const { return excluded_[static_cast<int>(order)].line; }
  std::string_view excluded_cell(DateOrder order) const { return excluded_[static_cast<int>(order)].text(); }
  // The first line whose cell reads in no order at all (0: none), and its cell.
  int no_date_at() const { return no_date_.line; }
  std::string_view no_date_cell() const { return no_date_.text(); }
  int first_line() const { return first_.line; }
  std::string_view first_cell() const { return first_.text(); }

 private:
  // A cell kept for the messages: its line and first characters.
  using Shown = KeptCell;
  bool date_alone_;
  unsigned possible_ = 7u;
  Shown excluded_[3], no_date_, first_;
};

struct DateOrderChoice {
  std::optional<DateOrder> order;  // the order to read the column in; none: refused
  std::string said;                // where the dates told month and day apart: how, for the summary
  std::string problem;             // the refusal, naming --date-order
  int line = 0;                    // the line the refusal points at
};

// The order of a column's dates, given (--date-order) or not.
DateOrderChoice choose_date_order(const DateOrderEvidence& evidence, std::optional<DateOrder> given);

}  // namespace kav::import
