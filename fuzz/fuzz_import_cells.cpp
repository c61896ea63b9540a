// SPDX-License-Identifier: MIT
// Fuzzes the parsers of one cell of kav-import: time stamps in every date
// order, times of day, digit grouping and the likely cause of a cell not
// read. Each line of the input is one cell. What they agree on must hold:
// an ISO stamp reads the same in the year/month/day order; a stamp is read
// exactly where no field is past its limit; a time of day column never goes
// back; a grouped number is a number of a table; the column decisions name
// a line of the column when they refuse; a text in keyword form changes
// only where it names a table option.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "import/date_order.h"
#include "import/iso_time.h"
#include "import/number_cause.h"
#include "import/option_keywords.h"
#include "import/table_number.h"
#include "import/thousands_separators.h"
#include "import/time_of_day.h"

namespace {

using kav::fuzz::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kav::import;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  DateOrderEvidence dates, dates_alone(true);
  TimeOfDayColumn clock;
  bool clock_refused = false;
  GroupingColumn comma_column(DecimalMark::comma), point_column(DecimalMark::point);
  int line = 0;
  std::int64_t previous_seconds = -1;
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view cell = input.substr(start, end - start);
    start = end + 1;
    ++line;

    const std::optional<TimeStamp> iso = read_time_stamp(cell);
    if (iso) {
      const std::optional<TimeStamp> ymd = read_date_time(cell, DateOrder::ymd);
      require(ymd && ymd->seconds == iso->seconds && ymd->nanoseconds == iso->nanoseconds,
              "an ISO stamp reads alike in the year/month/day order");
      require(time_stamp_fault(cell).empty(), "a stamp read has no field past its limit");
    }
    for (const DateOrder order : {DateOrder::mdy, DateOrder::dmy, DateOrder::ymd}) {
      if (const std::optional<TimeStamp> stamp = read_date_time(cell, order)) {
        require(stamp->nanoseconds >= 0 && stamp->nanoseconds < 1000000000, "nanoseconds within a second");
      }
    }
    dates.add(cell, line);
    dates_alone.add(cell, line);

    if (const std::optional<TimeOfDay> time = read_time_of_day(cell); time && !clock_refused) {
      const std::optional<TimeSpan> span = clock.add(*time, line);
      clock_refused = !span;
      if (span) {
        require(!span->negative && span->seconds >= previous_seconds, "times of day never go back");
        previous_seconds = span->seconds;
      }
    }

    for (const DecimalMark mark : {DecimalMark::comma, DecimalMark::point}) {
      const GroupedNumber grouped = read_grouped_number(cell, mark);
      if (grouped.grouped) {
        require(is_table_number(grouped.text(), false), "a grouped number is a number of a table");
      }
    }
    comma_column.add(cell, line);
    point_column.add(cell, line);
    (void)likely_cause(cell, line % 2 == 0);
    if (cell.find("--") == std::string_view::npos) {
      require(in_keyword_form(cell) == cell, "a text without an option stays as it is");
    }
  }
  (void)in_keyword_form(input);
  for (const std::optional<DateOrder> given :
       {std::optional<DateOrder>(), std::optional<DateOrder>(DateOrder::mdy)}) {
    const DateOrderChoice choice = choose_date_order(dates, given);
    require(choice.order.has_value() == choice.problem.empty(), "an order or a refusal");
    require(choice.order || (choice.line >= 1 && choice.line <= line),
            "a refusal names a line of the column");
    (void)choose_date_order(dates_alone, given);
  }
  for (const bool shown : {false, true}) {
    const GroupingColumn::Decision decision = comma_column.decide(shown);
    require(decision.problem.empty() || (decision.line >= 1 && decision.line <= line),
            "a refusal names a line");
    (void)point_column.decide(shown);
  }
  return 0;
}
