// SPDX-License-Identifier: MIT
#include "output/failure_block.h"

#include <cstdio>
#include <cstring>

#include "common/capacity.h"

namespace kav {
namespace {

// The lines of the block, each piece handed to `write` as it is laid out.
template <typename Write>
void lay_out_failure_lines(const RunFailure& failure, Write&& write) {
  write("? Error: ");
  write(failure_message(failure).view());
  write("\r\n");
  char field[FAILURE_FIELD_CAPACITY];
  switch (failure.kind()) {
    case RunFailure::Kind::io:
      std::snprintf(field, sizeof field, "  Error Code%5d, Status  %04X\r\n", failure.code(),
                    static_cast<unsigned>(failure.failure_class()) & 0xFFFFu);
      write(field);
      write("PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n");
      break;
    case RunFailure::Kind::arithmetic:
      std::snprintf(field, sizeof field, "  Error Code%5d\r\n", failure.code());
      write(field);
      break;
    case RunFailure::Kind::refusal:
      break;
  }
}

}  // namespace

void stop_run(ConsoleOutput& console, std::string_view message) {
  console.finish_line();
  console.write_raw(message);
  console.write_raw("\r\n");
}

void write_failure_lines(ByteOutput& output, const RunFailure& failure) {
  lay_out_failure_lines(failure, [&](std::string_view text) { output.write(text.data(), text.size()); });
}

void write_failure_block(ConsoleOutput& console, const RunFailure& failure) {
  console.open_block();
  // Straight onto the console, through no stream of its own: the sanitizer
  // build checks the first call through each polymorphic type with a pipe,
  // which a run that has used up its descriptors cannot open.
  lay_out_failure_lines(failure, [&](std::string_view text) { console.write_raw(text); });
}

void write_console_failure_line(ByteOutput& error_output, std::string_view program,
                                const RunFailure& console_failure) {
  const int error = console_failure.host_error();
  FailureLine line;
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
