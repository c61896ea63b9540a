// SPDX-License-Identifier: MIT
#include "output/failure_message.h"

#include <cstring>

#include "common/file_name_rules.h"
#include "common/shown_name.h"

namespace kav {
namespace {

constexpr std::string_view CLASS_TEXTS[] = {
    " error in file ", "Hard data",      "Device name",   "Operation",     "File system",
    "Device offline",  "Lost file",      "File name",     "Device full",   "Unknown device",
    "File not found",  "Protected file", "File in use",   "File not open", "Data format",
    "Line too long",   "Locking",        "List directed", "Blocking",
};

// The longest message composed here: the longest class text, " error in
// file " and a name refused for its length, its first 64 characters each
// shown as up to four, and the mark of the cut. (Any other name is shown up
// to the message limit only.)
constexpr std::size_t longest_composed_message() {
  std::size_t longest = 0;
  for (const std::string_view text : CLASS_TEXTS) longest = text.size() > longest ? text.size() : longest;
  return longest + CLASS_TEXTS[0].size() + FILE_NAME_LENGTH * SHOWN_BYTES_PER_BYTE + NAME_CUT_MARK.size();
}
static_assert(longest_composed_message() <= FAILURE_LINE_CAPACITY, "a composed message must fit its line");

}  // namespace

void FailureLine::append(std::string_view text) {
  const std::size_t room = sizeof text_ - length_;
  const std::size_t take = text.size() < room ? text.size() : room;
  std::memcpy(text_ + length_, text.data(), take);
  length_ += take;
}

void FailureLine::append_name(std::string_view name, std::size_t limit) {
  if (limit > sizeof text_) limit = sizeof text_;
  if (length_ < limit) length_ += show_name(name, text_ + length_, limit - length_);
}

std::string_view failure_class_text(int failure_class) {
  if (failure_class < 0 || failure_class >= static_cast<int>(std::size(CLASS_TEXTS))) return "Unknown";
  return CLASS_TEXTS[failure_class];
}

std::string_view arithmetic_fault_message(int code) {
  switch (code) {
    case FAULT_DIVIDE_BY_ZERO:
      return "REAL divide by zero";
    case FAULT_OVERFLOW:
      return "REAL math overflow";
    case FAULT_SQRT_NEGATIVE:
      return "SQRT of negative argument";
    case FAULT_LN_NON_POSITIVE:
      return "LN of non-positive argument";
    default:
      return "REAL Indefinite (uninitialized or previous error)";
  }
}

FailureLine failure_message(const RunFailure& failure) {
  FailureLine message;
  switch (failure.kind()) {
    case RunFailure::Kind::io:
      message.append(failure_class_text(failure.failure_class()));
      message.append(CLASS_TEXTS[0]);
      if (failure.text_is_cut()) {
        // The beginning of a name refused for its length, marked as cut.
        message.append_name(failure.text(), FAILURE_LINE_CAPACITY);
        message.append(NAME_CUT_MARK);
      } else {
        message.append_name(failure.text(), FAILURE_MESSAGE_LIMIT);
      }
      break;
    case RunFailure::Kind::arithmetic:
      message.append(arithmetic_fault_message(failure.code()));
      break;
    case RunFailure::Kind::refusal:
      message.append(failure.text());
      break;
  }
  return message;
}

}  // namespace kav
