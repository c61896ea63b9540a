#include "output/failure_block.h"

#include <cstdio>
#include <cstring>

#include "common/capacity.h"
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

// The longest message a block composes: the longest class text, " error in
// file " and a name refused for its length, its first 64 characters each
// shown as up to four, and the mark of the cut. (Any other name is shown up
// to the message limit only.)
constexpr std::size_t longest_composed_message() {
  std::size_t longest = 0;
  for (const std::string_view text : CLASS_TEXTS) longest = text.size() > longest ? text.size() : longest;
  return longest + CLASS_TEXTS[0].size() + FILE_NAME_LENGTH * SHOWN_BYTES_PER_BYTE + NAME_CUT_MARK.size();
}
static_assert(longest_composed_message() <= FAILURE_LINE_CAPACITY, "a composed message must fit its line");

// A small fixed buffer for composing one line of a block.
class BlockLine {
 public:
  void append(std::string_view text) {
    const std::size_t room = sizeof text_ - length_;
    const std::size_t take = text.size() < room ? text.size() : room;
    std::memcpy(text_ + length_, text.data(), take);
    length_ += take;
  }
  // A name shown safely, the whole message no longer than `limit`.
  void append_name(std::string_view name, std::size_t limit) {
    if (length_ < limit) length_ += show_name(name, text_ + length_, limit - length_);
  }
  std::string_view view() const { return {text_, length_}; }

 private:
  char text_[FAILURE_LINE_CAPACITY] = {};
  std::size_t length_ = 0;
};

void write_error_line(ConsoleOutput& console, std::string_view message) {
  console.write_raw("? Error: ");
  console.write_raw(message);
  console.write_raw("\r\n");
}

}  // namespace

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

void stop_run(ConsoleOutput& console, std::string_view message) {
  console.finish_line();
  console.write_raw(message);
  console.write_raw("\r\n");
}

void write_failure_block(ConsoleOutput& console, const RunFailure& failure) {
  console.open_block();
  char field[FAILURE_FIELD_CAPACITY];
  switch (failure.kind()) {
    case RunFailure::Kind::io: {
      BlockLine message;
      message.append(failure_class_text(failure.failure_class()));
      message.append(CLASS_TEXTS[0]);
      if (failure.text_is_cut()) {
        // The beginning of a name refused for its length, marked as cut.
        message.append_name(failure.text(), FAILURE_LINE_CAPACITY);
        message.append(NAME_CUT_MARK);
      } else {
        message.append_name(failure.text(), FAILURE_MESSAGE_LIMIT);
      }
      write_error_line(console, message.view());
      std::snprintf(field, sizeof field, "  Error Code%5d, Status  %04X\r\n", failure.code(),
                    static_cast<unsigned>(failure.failure_class()) & 0xFFFFu);
      console.write_raw(field);
      console.write_raw("PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n");
      break;
    }
    case RunFailure::Kind::arithmetic:
      write_error_line(console, arithmetic_fault_message(failure.code()));
      std::snprintf(field, sizeof field, "  Error Code%5d\r\n", failure.code());
      console.write_raw(field);
      break;
    case RunFailure::Kind::refusal:
      write_error_line(console, failure.text());
      break;
  }
}

void write_console_failure_line(ByteOutput& error_output, std::string_view program,
                                const RunFailure& console_failure) {
  const int error = console_failure.host_error();
  BlockLine line;
  line.append(program);
  line.append(": cannot write standard output: ");
  line.append(error != 0 ? std::string_view(std::strerror(error))
                         : failure_class_text(console_failure.failure_class()));
  line.append("\n");
  try {
    error_output.write(line.view().data(), line.view().size());
    error_output.flush();
  } catch (const RunFailure&) {
    // Standard error cannot be written either: the exit status still tells.
  }
}

int end_run_with_block(ConsoleOutput& console, const RunFailure& failure, ByteOutput& error_output,
                       std::string_view program) {
  try {
    write_failure_block(console, failure);
  } catch (const RunFailure& console_failure) {
    write_console_failure_line(error_output, program, console_failure);
  }
  return 1;
}

}  // namespace kav
