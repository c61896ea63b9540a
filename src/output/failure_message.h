// SPDX-License-Identifier: MIT
// The message of a failure: the text that follows "? Error: " on the first
// line of its block. It is composed here and nowhere else; the block, the
// library's Error, kav-batch's table and the Python module's KavError all
// show this text.
//
//   file or console failure: the class text, " error in file " and the name
//       shown safely ("File not found error in file data.txt"), a name cut
//       for its length followed by "...";
//   arithmetic fault:        the fault's message ("REAL divide by zero");
//   refusal of the series:   the reason.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/capacity.h"
#include "common/run_failure.h"

namespace kav {

// One line of text of bounded length, composed without allocating; what
// does not fit is dropped.
class FailureLine {
 public:
  void append(std::string_view text);
  // A name shown safely (common/shown_name.h), the whole line no longer than
  // `limit`.
  void append_name(std::string_view name, std::size_t limit);
  std::string_view view() const { return {text_, length_}; }

 private:
  char text_[FAILURE_LINE_CAPACITY] = {};
  std::size_t length_ = 0;
};

// The text after "? Error: " for `failure`.
FailureLine failure_message(const RunFailure& failure);

// The text of a failure class, by index (0 is the connective " error in
// file ").
std::string_view failure_class_text(int failure_class);

// The message of an arithmetic fault code.
std::string_view arithmetic_fault_message(int code);

}  // namespace kav
