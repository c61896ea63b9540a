// SPDX-License-Identifier: MIT
#include "dips/record_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/descriptor.h"
#include "import/decimal_offset.h"
#include "import/import_arguments.h"
#include "import/import_report.h"
#include "import/precision_check.h"
#include "import/record_import.h"

namespace kav::dips {

struct LayoutOptions::Values : import::ImportOptions {};

LayoutOptions::LayoutOptions() : values_(std::make_unique<Values>()) {
  values_->time_offset = import::ImportOptions::Offset::automatic;
}
LayoutOptions::~LayoutOptions() = default;
LayoutOptions::LayoutOptions(const LayoutOptions& other)
    : values_(std::make_unique<Values>(*other.values_)) {}
LayoutOptions& LayoutOptions::operator=(const LayoutOptions& other) {
  *values_ = *other.values_;
  return *this;
}

bool LayoutOptions::is_layout_option(std::string_view option, bool& takes_value) {
  static constexpr std::string_view VALUED[] = {"--delimiter",   "--columns",   "--skip",
                                                "--header-line", "--time-unit", "--time-offset"};
  takes_value = std::find(std::begin(VALUED), std::end(VALUED), option) != std::end(VALUED);
  return takes_value || option == "--drop-missing";
}

std::optional<std::string> LayoutOptions::parse(const std::vector<std::string_view>& arguments) {
  std::vector<std::string_view> line = arguments;
  line.push_back("--");
  line.push_back("RECORD");
  const import::ImportArguments parsed = import::parse_import_arguments(line);
  if (parsed.action == import::ImportArguments::Action::usage_error) return parsed.error;
  const bool offset_given = std::any_of(arguments.begin(), arguments.end(), [](std::string_view argument) {
    return argument == "--time-offset" || argument.rfind("--time-offset=", 0) == 0;
  });
  static_cast<import::ImportOptions&>(*values_) = parsed.options;
  if (!offset_given) values_->time_offset = import::ImportOptions::Offset::automatic;
  return std::nullopt;
}

struct Record::Rows : import::ImportedRecord {};

Record::Record() : rows_(std::make_unique<Rows>()) {}
Record::~Record() = default;

std::string_view Record::t_text(std::size_t row) const {
  return rows_->t_text(row);
}
int Record::line(std::size_t row) const {
  return rows_->rows[row].line;
}
bool Record::time_stamps() const {
  return rows_->time_stamps;
}
std::string_view Record::time_origin() const {
  return rows_->time_origin;
}

std::optional<std::string> Record::read(const std::string& path, const LayoutOptions& options) {
  Descriptor file;
  open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC, file);
  if (!file.is_open()) return "cannot open " + import::shown(path) + ": " + std::strerror(errno);
  import::ImportOptions layout = options.values();
  // Time stamps take no offset: kav-import refuses one for them, and the
  // automatic offset is kav-dips' default, not the user's choice.
  if (auto problem = import::import_record(file.get(), layout, *rows_)) {
    if (problem->line < 0) return "cannot read " + import::shown(path) + ": " + std::strerror(errno);
    const bool offset_refused = problem->message.rfind("--time-offset is for numbers", 0) == 0;
    if (!offset_refused || options.values().time_offset != import::ImportOptions::Offset::automatic) {
      std::string text = import::problem_line(path, *problem);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      return text;
    }
    layout.time_offset = import::ImportOptions::Offset::none;
    if (::lseek(file.get(), 0, SEEK_SET) != 0)
      return "cannot read " + import::shown(path) + ": " + std::strerror(errno);
    if (auto again = import::import_record(file.get(), layout, *rows_)) {
      if (again->line < 0) return "cannot read " + import::shown(path) + ": " + std::strerror(errno);
      std::string text = import::problem_line(path, *again);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      return text;
    }
  }
  const std::size_t n = rows_->rows.size();
  t_.resize(n);
  x_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    t_[i] = static_cast<double>(rows_->rows[i].t);
    x_[i] = rows_->rows[i].x;
    if (i > 0 && rows_->rows[i].t < rows_->rows[i - 1].t) {
      return import::shown(path) + ":" + std::to_string(rows_->rows[i].line) +
             ": t goes back in time here: the record's rows must be in time order";
    }
  }
  return std::nullopt;
}

void Record::window(std::size_t first, std::size_t last, std::size_t every, const LayoutOptions& options,
                    Window& window) const {
  const std::vector<import::RecordRow>& rows = rows_->rows;
  while (first > 0 && rows[first - 1].t == rows[first].t) --first;
  while (last + 1 < rows.size() && rows[last + 1].t == rows[last].t) ++last;
  window.first = first;
  window.last = last;
  window.every = every;
  import::ImportOptions layout = options.values();
  if (rows_->time_stamps) layout.time_offset = import::ImportOptions::Offset::none;
  import::WindowSeries series;
  import::window_series_text(*rows_, first, last, every, layout, series);
  window.text = std::move(series.text);
  window.offset = std::move(series.offset);
  window.offset_value =
      window.offset.empty() ? 0.0 : static_cast<double>(import::written_value(window.offset));
  window.problem.reset();
  if (series.problem)
    window.problem = "line " + std::to_string(series.problem->line) + ": " + series.problem->message;
}

std::string absolute_time_text(float value, std::string_view offset) {
  char digits[32];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  const std::string_view text(digits, static_cast<std::size_t>(written.ptr - digits));
  if (offset.empty()) return std::string(text);
  // value + offset = value - (-offset).
  const std::string negated =
      offset.front() == '-'
          ? std::string(offset.substr(1))
          : (offset.front() == '+' ? "-" + std::string(offset.substr(1)) : "-" + std::string(offset));
  const std::optional<std::string> sum = import::subtract_decimal(text, negated);
  return sum ? *sum : std::string(text);
}

}  // namespace kav::dips
