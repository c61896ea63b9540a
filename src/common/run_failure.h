// SPDX-License-Identifier: MIT
// How a run ends early. A failure is never returned as a code and nothing
// recovers from it: the operation that meets it throws a RunFailure, which
// unwinds to the run sequence. There the failure block is written, open files
// are written out and closed, and the process exits with status 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/capacity.h"
#include "kav/types.h"

namespace kav {

// Indexes of the failure classes; the index is shown as the Status.
enum FailureClass : int {
  CLASS_HARD_DATA = 1,
  CLASS_DEVICE_NAME = 2,
  CLASS_OPERATION = 3,
  CLASS_FILE_SYSTEM = 4,
  CLASS_DEVICE_OFFLINE = 5,
  CLASS_LOST_FILE = 6,
  CLASS_FILE_NAME = 7,
  CLASS_DEVICE_FULL = 8,
  CLASS_UNKNOWN_DEVICE = 9,
  CLASS_FILE_NOT_FOUND = 10,
  CLASS_PROTECTED_FILE = 11,
  CLASS_FILE_IN_USE = 12,
  CLASS_FILE_NOT_OPEN = 13,
  CLASS_DATA_FORMAT = 14,
  CLASS_LINE_TOO_LONG = 15,
  CLASS_LOCKING = 16,
  CLASS_LIST_DIRECTED = 17,
  CLASS_BLOCKING = 18,
};

// Codes of the arithmetic faults.
enum ArithmeticFault : int {
  FAULT_DIVIDE_BY_ZERO = 2100,
  FAULT_OVERFLOW = 2101,
  FAULT_SQRT_NEGATIVE = 2104,
  FAULT_LN_NON_POSITIVE = 2105,
  FAULT_INDEFINITE = 2136,
};

// Codes of the file and console failures that the program raises itself.
enum FailureCode : int {
  CODE_FILE_NAME = 1027,
  CODE_DEVICE_FULL = 1028,
  // A host error: the base plus the error number that the failure classes
  // know (the base alone for any other).
  CODE_HOST_ERROR_BASE = 1030,
  CODE_MISSING_FILE = CODE_HOST_ERROR_BASE + 2,
  CODE_MISSING_DIRECTORY = CODE_HOST_ERROR_BASE + 3,
  CODE_TOO_MANY_OPEN_FILES = CODE_HOST_ERROR_BASE + 4,
  CODE_ACCESS_REFUSED = CODE_HOST_ERROR_BASE + 5,
  CODE_UNKNOWN_DEVICE = 1045,
  CODE_DATA_FORMAT = 1236,
  CODE_REPLY_TOO_LONG = 1273,
  CODE_MISPLACED_ASTERISK = 1281,
  CODE_REPEATED_ASTERISK = 1282,
  CODE_BAD_REPEAT_OR_TEXT = 1283,
  CODE_CONSOLE_END = 1298,
};

static_assert(CODE_FILE_NAME < CODE_DEVICE_FULL && CODE_DEVICE_FULL < CODE_HOST_ERROR_BASE &&
                  CODE_ACCESS_REFUSED < CODE_UNKNOWN_DEVICE,
              "the host error codes must stay apart from the program's own codes");

// The name under which the console appears in failure blocks.
inline constexpr std::string_view CONSOLE_FILE_LABEL = "USER";

class RunFailure {
 public:
  // io: a file or console failure (class, code, file name); arithmetic: an
  // arithmetic fault (code); refusal: the program refuses the series
  // (message text). The library's Error has the same kinds.
  using Kind = FailureKind;

  static constexpr std::size_t TEXT_CAPACITY = FAILURE_TEXT_CAPACITY;

  RunFailure(Kind kind, int failure_class, int code, std::string_view text);
  // A file failure whose name is longer than the failure shows: the text is
  // its beginning, which the block follows with "...".
  static RunFailure name_cut(int failure_class, int code, std::string_view beginning);

  Kind kind() const { return kind_; }
  int failure_class() const { return failure_class_; }
  int code() const { return code_; }
  // The file name (io) or the message (refusal); empty for arithmetic faults.
  std::string_view text() const { return {text_, text_length_}; }
  bool text_is_cut() const { return text_is_cut_; }
  // The host's error number behind a file failure, or 0.
  int host_error() const { return host_error_; }
  void set_host_error(int errno_value) { host_error_ = errno_value; }

 private:
  Kind kind_;
  int failure_class_;
  int code_;
  char text_[TEXT_CAPACITY];
  std::size_t text_length_;
  bool text_is_cut_ = false;
  int host_error_ = 0;
};

// A file or console failure for the named file (its name as typed, trailing
// blanks cut, or "USER" for the console).
[[noreturn]] void report_io_failure(int failure_class, int code, std::string_view file_name);

// A failure reported by the host system with error number errno_value,
// mapped onto the failure classes (a full disk is "Device full").
[[noreturn]] void report_host_error(int errno_value, std::string_view file_name);

// An arithmetic fault: division by zero, overflow, a bad square root or
// logarithm, or any other invalid operation.
[[noreturn]] void report_arithmetic_fault(int code);

// The program refuses the series: the text follows "? Error: ".
[[noreturn]] void refuse_series(std::string_view message);

}  // namespace kav
