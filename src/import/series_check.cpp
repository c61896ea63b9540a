#include "import/series_check.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "common/capacity.h"
#include "common/descriptor.h"
#include "common/fd_streams.h"
#include "common/fixed_array.h"
#include "common/run_failure.h"
#include "output/failure_block.h"
#include "series/decimal_conversion.h"
#include "series/read_series.h"

namespace kav::import {

namespace {

constexpr int CR = 13;
constexpr int LF = 10;
constexpr int DATA_END = 26;
const std::string CONVERT_HINT =
    " (kav needs CR LF line ends: convert with kav-import, or sed 's/\\r*$/\\r/')";

// The bytes of the file with their line and column.
class PositionedBytes {
 public:
  explicit PositionedBytes(int fd) : fd_(fd) {}

  static constexpr int END = -1;
  static constexpr int ERROR = -2;

  // The next byte; line() and column() are its position.
  int next() {
    if (held_ != NO_BYTE) {
      const int byte = held_;
      held_ = NO_BYTE;
      advance(byte);
      return byte;
    }
    const int byte = read_byte();
    advance(byte);
    return byte;
  }
  // The byte after the current one, not yet taken.
  int peek() {
    if (held_ == NO_BYTE) held_ = read_byte();
    return held_;
  }
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  static constexpr int NO_BYTE = -3;

  int read_byte() {
    if (position_ == filled_) {
      if (at_end_) return END;
      std::size_t count = 0;
      if (read_retrying(fd_, buffer_, sizeof buffer_, count) != 0) return ERROR;
      if (count == 0) {
        at_end_ = true;
        return END;
      }
      filled_ = count;
      position_ = 0;
    }
    return buffer_[position_++];
  }
  void advance(int byte) {
    if (after_line_end_) {
      ++line_;
      column_ = 0;
      after_line_end_ = false;
    }
    ++column_;
    if (byte == LF) after_line_end_ = true;
  }

  int fd_;
  unsigned char buffer_[65536] = {};
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  bool at_end_ = false;
  int held_ = NO_BYTE;
  int line_ = 1;
  int column_ = 0;
  bool after_line_end_ = false;
};

class SeriesChecker {
 public:
  explicit SeriesChecker(int fd) : bytes_(fd) {}

  // The first problem of the file, or none; values() counts what kav reads.
  std::optional<ImportProblem> run();
  std::int64_t values() const { return values_; }
  int last_value_line() const { return last_value_line_; }
  int last_value_column() const { return last_value_column_; }

 private:
  enum class Separator { comma, blank, slash };

  std::optional<ImportProblem> complete_field();
  std::optional<ImportProblem> null_value(int line, int column, std::string message);
  std::optional<ImportProblem> count_value(int line, int column);
  // After a slash or a byte 26: a problem when a value follows.
  std::optional<ImportProblem> nothing_after(int line, int column, std::string_view what);

  PositionedBytes bytes_;
  Separator last_ = Separator::comma;  // as in kav: a comma first, so a leading comma is an empty value
  char field_[VALUE_FIELD_CAPACITY + 1] = {};
  int length_ = 0;
  bool too_long_ = false;
  int field_line_ = 0, field_column_ = 0;
  std::int64_t values_ = 0;
  int last_value_line_ = 0, last_value_column_ = 0;
};

std::optional<ImportProblem> SeriesChecker::count_value(int line, int column) {
  if (values_ == 2 * MAX_POINTS) {
    return ImportProblem{line, column,
                         "more than " + std::to_string(MAX_POINTS) + " pairs: kav reads the first " +
                             std::to_string(MAX_POINTS) + " and ignores everything from here"};
  }
  ++values_;
  last_value_line_ = line;
  last_value_column_ = column;
  return std::nullopt;
}

std::optional<ImportProblem> SeriesChecker::null_value(int line, int column, std::string message) {
  return ImportProblem{line, column,
                       message +
                           ": kav reads an empty value here, keeps the value before it and pairs "
                           "every later value wrongly"};
}

std::optional<ImportProblem> SeriesChecker::complete_field() {
  const std::string_view text(field_, static_cast<std::size_t>(length_));
  const int line = field_line_, column = field_column_;
  length_ = 0;
  if (too_long_) {
    too_long_ = false;
    return ImportProblem{
        line, column,
        "a value longer than the " + std::to_string(VALUE_FIELD_CAPACITY) + " characters kav reads"};
  }
  std::string_view value = text;
  // r*c: r values c; r*: r empty values.
  const std::size_t star = text.find('*');
  if (star != std::string_view::npos) {
    std::int64_t repeat = 0;
    for (std::size_t i = 0; i < star; ++i) {
      if (text[i] < '0' || text[i] > '9' || repeat > 65536) return std::nullopt;  // left to kav's reader
      repeat = repeat * 10 + (text[i] - '0');
    }
    value = text.substr(star + 1);
    if (value.empty()) return null_value(line, column, "\"" + std::string(text) + "\" gives empty values");
    if (repeat == 0 || value.find('*') != std::string_view::npos) return std::nullopt;
    const SingleConversion converted = convert_to_single(value);
    if (converted.status != SingleConversion::Status::converted) {
      return ImportProblem{line, column + static_cast<int>(star) + 1,
                           "not a number kav reads: \"" + std::string(value) + "\""};
    }
    for (std::int64_t i = 0; i < repeat; ++i) {
      if (auto problem = count_value(line, column)) return problem;
    }
    return std::nullopt;
  }
  if (value.size() >= 2 && value.front() == '(' && value.back() == ')')
    value = value.substr(1, value.size() - 2);
  const SingleConversion converted = convert_to_single(value);
  switch (converted.status) {
    case SingleConversion::Status::converted:
      return count_value(line, column);
    case SingleConversion::Status::out_of_range:
      return ImportProblem{
          line, column, "\"" + std::string(value) + "\" is beyond the single-precision range that kav reads"};
    case SingleConversion::Status::not_a_number:
      break;
  }
  if (values_ == 0) {
    return ImportProblem{line, column,
                         "a header or text: kav reads only numbers (\"" + std::string(text.substr(0, 40)) +
                             "\"; kav-import converts tables with a header)"};
  }
  return ImportProblem{line, column, "not a number kav reads: \"" + std::string(text.substr(0, 40)) + "\""};
}

std::optional<ImportProblem> SeriesChecker::nothing_after(int line, int column, std::string_view what) {
  for (;;) {
    const int byte = bytes_.next();
    if (byte == PositionedBytes::END || byte == PositionedBytes::ERROR) return std::nullopt;
    if (byte == ' ' || byte == '\t' || byte == CR || byte == LF || byte == ',' || byte == DATA_END) continue;
    return ImportProblem{line, column,
                         std::string(what) + " ends kav's reading here: what follows (line " +
                             std::to_string(bytes_.line()) + ") is never read"};
  }
}

std::optional<ImportProblem> SeriesChecker::run() {
  for (;;) {
    int byte = bytes_.next();
    const int line = bytes_.line(), column = bytes_.column();
    if (byte == PositionedBytes::ERROR) return ImportProblem{-1, 0, "read error"};
    if (byte == PositionedBytes::END || byte == DATA_END) {
      if (length_ > 0) {
        if (auto problem = complete_field()) return problem;
      }
      if (byte == DATA_END) return nothing_after(line, column, "a byte 26 (Ctrl-Z)");
      return std::nullopt;
    }
    if (byte == LF) return ImportProblem{line, column, "this line ends with LF alone" + CONVERT_HINT};
    if (byte == CR) {
      if (bytes_.peek() != LF) {
        return ImportProblem{line, column, "a CR without LF" + CONVERT_HINT};
      }
      bytes_.next();
      byte = ' ';  // a line end reads as a blank
    }
    if (byte == '\'' && length_ == 0) {
      return ImportProblem{line, column, "a quoted text: kav reads only numbers here"};
    }
    if (byte == ' ' || byte == '\t') {
      if (length_ == 0) continue;
      if (auto problem = complete_field()) return problem;
      last_ = Separator::blank;
      continue;
    }
    if (byte == ',') {
      if (length_ == 0) {
        if (last_ == Separator::blank) {
          last_ = Separator::comma;
          continue;
        }
        return null_value(
            line, column,
            values_ == 0 ? "a comma before the first value" : "two commas with no value between");
      }
      if (auto problem = complete_field()) return problem;
      last_ = Separator::comma;
      continue;
    }
    if (byte == '/') {
      if (length_ > 0) {
        if (auto problem = complete_field()) return problem;
      }
      return nothing_after(line, column, "a slash");
    }
    if (length_ == 0) {
      field_line_ = line;
      field_column_ = column;
    }
    if (length_ < VALUE_FIELD_CAPACITY) {
      field_[length_++] = static_cast<char>(byte);
    } else {
      too_long_ = true;
    }
  }
}

}  // namespace

CheckResult check_series(int fd, std::string_view label) {
  CheckResult result;
  const std::unique_ptr<SeriesChecker> checker = std::make_unique<SeriesChecker>(fd);
  if (std::optional<ImportProblem> problem = checker->run()) {
    result.problem = problem;
    return result;
  }
  if (checker->values() % 2 == 1) {
    result.problem = ImportProblem{checker->last_value_line(), checker->last_value_column(),
                                   "an odd number of values: this last t has no x, and kav leaves it out"};
    return result;
  }

  // The verdict of kav's own reader, from the start of the file.
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    result.problem = ImportProblem{-1, 0, "read error"};
    return result;
  }
  static PointArray series_t, series_x;
  try {
    FdInput input(fd, label);
    result.pairs = read_series(input, LineEnding::crlf, label, series_t, series_x);
  } catch (const RunFailure& failure) {
    std::string message = "kav refuses the file: ";
    message += failure_class_text(failure.failure_class());
    message += " error (Error Code " + std::to_string(failure.code()) + ")";
    result.problem = ImportProblem{0, 0, message};
  }
  if (!result.problem && result.pairs < MIN_POINTS) {
    result.problem =
        ImportProblem{0, 0,
                      "only " + std::to_string(result.pairs) + (result.pairs == 1 ? " pair" : " pairs") +
                          ": kav analyses a series of at least " + std::to_string(MIN_POINTS)};
  }
  return result;
}

}  // namespace kav::import
