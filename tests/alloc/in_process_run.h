// SPDX-License-Identifier: MIT
// Whole runs of the program in process: the replies come from memory, the
// console goes into a fixed buffer (so that the test's own bookkeeping
// allocates nothing while a run proceeds), and the files lie in a private
// scratch folder that the test works in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/byte_stream.h"
#include "support/scratch_folder.h"

namespace kav_test {

// Console output kept in a fixed buffer; writing it never allocates.
class FixedOutput final : public kav::ByteOutput {
 public:
  void write(const char* bytes, std::size_t count) override;
  std::string_view text() const { return {text_, length_}; }

 private:
  static constexpr std::size_t CAPACITY = 1 << 16;
  char text_[CAPACITY];
  std::size_t length_ = 0;
};

struct RunOutcome {
  int status = -1;
  FixedOutput console;
  FixedOutput errors;
};

// Runs the program once from the banner to its end, in the current folder.
void run_program(std::string_view replies, RunOutcome& outcome, std::string_view command_line = {});

// The private folder of one test; a test enters it before its runs.
using kav::support::ScratchFolder;

// The bytes of a file of the project's examples folder.
std::string read_example(const std::string& name);

// How many file descriptors the process has open.
int open_descriptor_count();

}  // namespace kav_test
