// SPDX-License-Identifier: MIT
// The blocks with which a run ends, on the console.
//
//   stop_run:   "** Program KAV executed !! **" on a line of its own.
//   file or console failure:
//       CR LF
//       "? Error: File not found error in file data.txt" CR LF
//       "  Error Code 1032, Status  000A" CR LF
//       "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000" CR LF
//   arithmetic fault:
//       CR LF
//       "? Error: REAL divide by zero" CR LF
//       "  Error Code 2100" CR LF
//   refusal of the series:
//       CR LF
//       "? Error: " and the reason, CR LF
#pragma once

#include <string_view>

#include "common/run_failure.h"
#include "output/console_output.h"
#include "output/failure_message.h"

namespace kav {

inline constexpr std::string_view CLOSING_MESSAGE = "** Program KAV executed !! **";

// The normal end of a run: the message on a line of its own.
void stop_run(ConsoleOutput& console, std::string_view message);

// The failure block of a run that ends through failure.
void write_failure_block(ConsoleOutput& console, const RunFailure& failure);

// The lines of the block, without the CR LF that opens it on the console.
void write_failure_lines(ByteOutput& output, const RunFailure& failure);

// When the console itself cannot be written, so that no block can be
// shown: one line on standard error naming the failure, as Unix tools do
//   "kav: cannot write standard output: No space left on device" LF
// and nothing when standard error cannot be written either.
void write_console_failure_line(ByteOutput& error_output, std::string_view program,
                                const RunFailure& console_failure);

// Ends a run that failed: its block on the console, or, when the console
// cannot take it, the line above on `error_output`. Returns the exit status
// of every failure block, 1.
int end_run_with_block(ConsoleOutput& console, const RunFailure& failure, ByteOutput& error_output,
                       std::string_view program);

}  // namespace kav
