// SPDX-License-Identifier: MIT
// The run: banner, the two file-name replies, the series, the analysis
// stages in their fixed order, the report file, the console summary and the
// closing message. Every failure on the way ends the run with its block.
#pragma once

#include <string_view>

#include "common/byte_stream.h"
#include "run/run_data.h"

namespace kav {

struct RunEnvironment {
  ByteInput& console_input;       // the replies (and a series named CON)
  ByteOutput& console_output;     // banner, prompts, summary, failure blocks
  ByteOutput& error_output;       // a report named ERR
  std::string_view command_line;  // the arguments joined by single blanks
};

// Runs once from the banner to the end. Returns the exit status: 0 for the
// normal end, 1 for every failure block. The pairs of `data` are reset to
// zeros first.
int run_sequence(RunEnvironment& environment, RunData& data);

// The run whose data could not be allocated (a process whose memory is
// limited below what the data takes): the banner and the failure block
// "? Error: Out of memory: the run's data needs N KiB", exit status 1.
int run_without_memory(RunEnvironment& environment);

}  // namespace kav
