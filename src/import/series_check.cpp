// SPDX-License-Identifier: MIT
// kav-import --check: a series file read by kav's own field scanner and
// number conversion (the same code kav runs, fed one byte at a time through
// an input that knows the line and column of every byte), with the first
// thing that would make kav refuse or misread the file shown by line and
// column.
//
// What kav refuses, where its reader fails:
//   - a field that is not a number (a header, a word, "1.5x"), a number
//     beyond the single-precision range, a value longer than kav reads;
//   - a quoted text, and a misplaced or malformed repeat count.
// On top of kav's verdict, what kav reads without a word but not as meant:
//   - a line that ends with LF alone, a CR not followed by LF, a NUL byte
//     (kav needs CR LF, and the stray byte joins a value);
//   - an empty value: two commas with only blanks between, a comma before
//     the first value, or "r*" (kav keeps the previous value there, and
//     every later value moves to the next slot: t and x trade places);
//   - a slash or a byte 26 with values after it (kav reads no further);
//   - more than 512 pairs (kav reads 512 and ignores the rest);
//   - an odd number of values (the last t has no x), fewer than three pairs.
// The first of these in the file is shown; a fault of kav's reader gives way
// to a line-end fault read before it, which is its likely cause. Otherwise
// the check reports the pairs kav takes: "ok: 9 pairs".
//
// Example: "1 2#1*5\r\n2 1\r\n3 5\r\n" is "ok: 3 pairs" (2#1 is a repeat count
// of one, in base 2), as kav reads it.
#include <memory>

#include "common/byte_stream.h"
#include "common/capacity.h"
#include "common/descriptor.h"
#include "common/run_failure.h"
#include "engine/table_import.h"
#include "series/decimal_conversion.h"
#include "series/read_series.h"
#include "series/series_text_source.h"
#include "series/value_field_scanner.h"

namespace kav::import {

namespace {

constexpr int CR = 13;
constexpr int LF = 10;
constexpr int DATA_END = 26;
const std::string CONVERT_HINT =
    " (kav needs CR LF line ends: convert with kav-import, or sed 's/\\r*$/\\r/')";

struct Position {
  int line = 0, column = 0;
  bool before(const Position& other) const {
    return line < other.line || (line == other.line && column < other.column);
  }
};

// The series file as kav's reader takes it, one byte at a time (it offers
// no buffered bytes, so the scanner takes every field the general way),
// with the position of every byte, the text of the current field as
// written, and the first byte that breaks kav's CR LF lines.
class PositionedInput final : public ByteInput {
 public:
  explicit PositionedInput(int fd) : fd_(fd) {}

  // The position moves to the new byte first, while previous_ and last_ still describe the byte
  // before it until the checks are done. That is why a CR without LF is reported at the CR and not
  // at the byte that revealed it.
  int read_byte() override {
    const int byte = fetch();
    if (byte == END) {
      // A CR as the very last byte has no successor to reveal it, so the end of the file does.
      if (previous_ == CR) note_line_fault(last_, "a CR without LF" + CONVERT_HINT);
      return END;
    }
    // The line number advances only when a byte follows the LF. The LF itself thus belongs to the
    // line it ends, and a final LF opens no further line.
    if (after_line_end_) {
      ++position_.line;
      position_.column = 0;
      after_line_end_ = false;
    }
    ++position_.column;
    if (byte == LF) after_line_end_ = true;
    if (previous_ == CR && byte != LF) note_line_fault(last_, "a CR without LF" + CONVERT_HINT);
    // previous_ starts at -1, so an LF as the first byte of the file also counts as one without
    // CR.
    if (byte == LF && previous_ != CR)
      note_line_fault(position_, "this line ends with LF alone" + CONVERT_HINT);
    if (byte == 0)
      note_line_fault(position_, "a NUL byte: kav reads text (UTF-16? Convert it with kav-import)");
    if (byte == DATA_END && !data_end_) {
      data_end_ = true;
      data_end_at_ = position_;
    }
    previous_ = byte;
    last_ = position_;
    // Separators before the field do not start it. Once field_ holds a character the start no
    // longer moves.
    if (byte != ' ' && byte != '\t' && byte != CR && byte != LF && byte != ',') {
      if (field_.empty()) field_start_ = position_;
    }
    // Leading separators are dropped, later ones are kept for field_text() to strip from the end.
    // Beyond FIELD_SHOWN characters the text is cut, for it serves messages and not the
    // conversion.
    if (!(field_.empty() && (byte == ' ' || byte == '\t' || byte == CR || byte == LF || byte == ',')) &&
        field_.size() < FIELD_SHOWN) {
      field_ += static_cast<char>(byte);
    }
    return byte;
  }

  // A new field starts: what is read from here on is its text.
  void mark() {
    field_.clear();
    field_start_ = Position{};
  }
  // Where the field's first character was read (line 0: none was).
  Position field_start() const { return field_start_; }
  // The field as written, without the separator that ended it.
  std::string field_text() const {
    std::string text = field_;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == CR ||
                             text.back() == LF || text.back() == ',' || text.back() == '/')) {
      text.pop_back();
    }
    return text;
  }
  Position last() const { return last_; }
  bool failed() const { return failed_; }
  const std::optional<ImportProblem>& line_fault() const { return line_fault_; }
  bool data_end() const { return data_end_; }
  Position data_end_at() const { return data_end_at_; }

 private:
  static constexpr std::size_t FIELD_SHOWN = 40;

  int fetch() {
    if (position_in_buffer_ == filled_) {
      // The end and a failure are both remembered, so later calls return END without reading the
      // descriptor again. A failure looks like an ordinary end to the scanner; only failed() tells
      // them apart.
      if (at_end_ || failed_) return END;
      std::size_t count = 0;
      if (read_retrying(fd_, buffer_, sizeof buffer_, count) != 0) {
        failed_ = true;
        return END;
      }
      if (count == 0) {
        at_end_ = true;
        return END;
      }
      filled_ = count;
      position_in_buffer_ = 0;
    }
    return buffer_[position_in_buffer_++];
  }
  void note_line_fault(Position at, std::string message) {
    // Bytes come in file order, so the first fault noted is also the earliest.
    if (!line_fault_) line_fault_ = ImportProblem{at.line, at.column, std::move(message)};
  }

  int fd_;
  unsigned char buffer_[65536] = {};
  std::size_t filled_ = 0, position_in_buffer_ = 0;
  bool at_end_ = false, failed_ = false;
  Position position_{1, 0}, last_{1, 0}, field_start_{};
  bool after_line_end_ = false;
  int previous_ = -1;
  std::string field_;
  std::optional<ImportProblem> line_fault_;
  bool data_end_ = false;
  Position data_end_at_{};
};

class SeriesChecker {
 public:
  SeriesChecker(int fd, std::string_view label)
      : input_(fd), source_(input_, LineEnding::crlf), scanner_(source_, label) {}

  CheckResult run();

 private:
  // A diagnosis on top of kav's verdict; the first in the file is kept.
  void note(Position at, std::string message) {
    if (!noted_ || at.before(Position{noted_->line, noted_->column})) {
      noted_ = ImportProblem{at.line, at.column, std::move(message)};
    }
  }
  void note_empty_value(Position at, const std::string& what) {
    note(
        at,
        what +
            ": kav reads an empty value here, keeps the value before it and pairs every later value wrongly");
  }
  // kav's reader fails here.
  void refuse(Position at, std::string message, int failure_class, int code) {
    result_.kav_refuses = true;
    result_.failure_class = failure_class;
    result_.failure_code = code;
    note(at, std::move(message));
  }
  void field_problem(std::int32_t item, SingleConversion::Status status);
  void fault(const RunFailure& failure, std::int32_t item);
  // After the end of kav's reading: a value after it is never read.
  void nothing_after(Position at, std::string_view what);
  // kav's values read one field at a time, as kav reads them.
  void read_values();
  // What one value field tells; false where kav's reading ends with it.
  bool take_field(ValueFieldScanner::Field field, std::int32_t item);
  void note_values_past_capacity();
  void prefer_line_fault();

  PositionedInput input_;
  SeriesTextSource source_;
  ValueFieldScanner scanner_;
  CheckResult result_;
  std::optional<ImportProblem> noted_;
  Position last_value_{};                  // where the last number read starts
  std::int32_t point_count_ = MAX_POINTS;  // the pairs kav reads
  bool complete_ = true;                   // kav read all its values, with no end before them
};

void SeriesChecker::field_problem(std::int32_t item, SingleConversion::Status status) {
  const std::string text(scanner_.text().substr(0, 40));
  const Position at = input_.field_start();
  // Tested before item 1 is, so that a first value that is too large is not taken for a header.
  if (status == SingleConversion::Status::out_of_range) {
    refuse(at, "\"" + text + "\" is beyond the single-precision range that kav reads", CLASS_DATA_FORMAT,
           CODE_DATA_FORMAT);
  } else if (item == 1) {
    refuse(at,
           "a header or text: kav reads only numbers (\"" + text +
               "\"; kav-import converts tables with a header)",
           CLASS_DATA_FORMAT, CODE_DATA_FORMAT);
  } else {
    refuse(at, "not a number kav reads: \"" + text + "\"", CLASS_DATA_FORMAT, CODE_DATA_FORMAT);
  }
}

void SeriesChecker::fault(const RunFailure& failure, std::int32_t /*item*/) {
  // If no character of the field was recorded, the last byte read stands in for its start.
  const Position start = input_.field_start().line > 0 ? input_.field_start() : input_.last();
  const int code = failure.code();
  std::string message;
  Position at = input_.last();
  switch (code) {
    case CODE_DATA_FORMAT:
      message = "a value longer than the " + std::to_string(VALUE_FIELD_CAPACITY) + " characters kav reads";
      at = start;
      break;
    case CODE_MISPLACED_ASTERISK:
      message = "an asterisk inside parentheses: kav refuses it (List directed error)";
      break;
    case CODE_REPEATED_ASTERISK:
      message = "a second asterisk in \"" + input_.field_text() + "\": kav refuses it (List directed error)";
      break;
    default:
      message = "\"" + input_.field_text() +
                "\" is not a repeat count kav takes (a positive whole number before *)";
      at = start;
      break;
  }
  refuse(at, message, failure.failure_class(), code);
}

// Reads on from the input directly, past the point where the scanner stopped, until a byte that is
// no separator turns up. The note is placed at the slash or byte 26 and names the line of that
// later byte. If only separators and further bytes 26 follow, nothing is noted.
void SeriesChecker::nothing_after(Position at, std::string_view what) {
  for (;;) {
    const int byte = input_.read_byte();
    if (byte == ByteInput::END) return;
    if (byte == ' ' || byte == '\t' || byte == CR || byte == LF || byte == ',' || byte == DATA_END) continue;
    note(at, std::string(what) + " ends kav's reading here: what follows (line " +
                 std::to_string(input_.last().line) + ") is never read");
    return;
  }
}

bool SeriesChecker::take_field(ValueFieldScanner::Field field, std::int32_t item) {
  switch (field) {
    case ValueFieldScanner::Field::number_text: {
      const SingleConversion converted = convert_to_single(scanner_.text());
      if (converted.status != SingleConversion::Status::converted) {
        field_problem(item, converted.status);
      } else if (input_.field_start().line > 0) {
        last_value_ = input_.field_start();
      }
      return true;
    }
    case ValueFieldScanner::Field::quoted_text:
      refuse(input_.field_start(), "a quoted text: kav reads only numbers here", CLASS_LIST_DIRECTED,
             CODE_BAD_REPEAT_OR_TEXT);
      return true;
    case ValueFieldScanner::Field::null:
      if (input_.field_start().line > 0 && input_.field_text().find('*') != std::string::npos) {
        note_empty_value(input_.field_start(),
                         "\"" + input_.field_text().substr(0, input_.field_text().find('*') + 1) +
                             "\" gives empty values");
      } else {
        note_empty_value(input_.last(),
                         item == 1 ? "a comma before the first value" : "two commas with no value between");
      }
      return true;
    case ValueFieldScanner::Field::list_end:
      point_count_ = (item - 1) / 2;
      complete_ = false;
      nothing_after(input_.last(), "a slash");
      return false;
    case ValueFieldScanner::Field::end_of_data:
      point_count_ = (item - 1) / 2;
      complete_ = false;
      if ((item - 1) % 2 == 1) {
        note(last_value_, "an odd number of values: this last t has no x, and kav leaves it out");
      }
      if (input_.data_end()) nothing_after(input_.data_end_at(), "a byte 26 (Ctrl-Z)");
      return false;
  }
  return true;
}

void SeriesChecker::read_values() {
  for (std::int32_t item = 1; item <= SERIES_ITEM_COUNT && !result_.kav_refuses; ++item) {
    input_.mark();
    ValueFieldScanner::Field field = ValueFieldScanner::Field::end_of_data;
    try {
      field = scanner_.scan_value_field();
    } catch (const RunFailure& failure) {
      fault(failure, item);
      return;
    }
    if (!take_field(field, item)) return;
  }
}

// kav's reading ends with its 1024th value: anything after it is left out.
void SeriesChecker::note_values_past_capacity() {
  const std::string message = "more than " + std::to_string(MAX_POINTS) + " pairs: kav reads the first " +
                              std::to_string(MAX_POINTS) + " and ignores everything from here";
  input_.mark();
  try {
    const ValueFieldScanner::Field more = scanner_.scan_value_field();
    if (more != ValueFieldScanner::Field::end_of_data && more != ValueFieldScanner::Field::list_end) {
      note(input_.field_start().line > 0 ? input_.field_start() : input_.last(), message);
    }
  } catch (const RunFailure&) {
    note(input_.last(), message);
  }
}

// A line-end fault read before kav's failure is its likely cause.
void SeriesChecker::prefer_line_fault() {
  if (const std::optional<ImportProblem>& line_fault = input_.line_fault()) {
    if (result_.kav_refuses || !noted_ ||
        Position{line_fault->line, line_fault->column}.before(Position{noted_->line, noted_->column})) {
      noted_ = line_fault;
    }
  }
}

CheckResult SeriesChecker::run() {
  read_values();
  if (input_.failed()) {
    result_.problem = ImportProblem{-1, 0, "read error"};
    return result_;
  }
  if (!result_.kav_refuses && complete_) note_values_past_capacity();
  prefer_line_fault();
  if (!result_.kav_refuses) result_.pairs = point_count_;
  result_.problem = noted_;
  if (!result_.problem && result_.pairs < MIN_POINTS) {
    result_.problem =
        ImportProblem{0, 0,
                      "only " + std::to_string(result_.pairs) + (result_.pairs == 1 ? " pair" : " pairs") +
                          ": kav analyses a series of at least " + std::to_string(MIN_POINTS)};
  }
  return result_;
}

}  // namespace

CheckResult check_series(int fd, std::string_view label) {
  // The checker holds a 64 KiB read buffer, which the heap allocation keeps off the stack.
  const std::unique_ptr<SeriesChecker> checker = std::make_unique<SeriesChecker>(fd, label);
  return checker->run();
}

}  // namespace kav::import
