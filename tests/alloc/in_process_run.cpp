// SPDX-License-Identifier: MIT
#include "in_process_run.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/memory_streams.h"
#include "run/run_data.h"
#include "run/run_sequence.h"

namespace kav_test {

void FixedOutput::write(const char* bytes, std::size_t count) {
  // Tested by subtraction, since length_ never exceeds CAPACITY and length_ + count could wrap.
  // Text that does not fit is refused whole, before a byte is copied.
  if (count > CAPACITY - length_) throw std::length_error("console output beyond the test's buffer");
  std::memcpy(text_ + length_, bytes, count);
  length_ += count;
}

namespace {

// Made before any run, like the program's own: its workspace and analysis
// allocate once, when made.
kav::RunData data;

}  // namespace

void run_program(std::string_view replies, RunOutcome& outcome, std::string_view command_line) {
  kav::MemoryInput input(replies);
  kav::RunEnvironment environment{input, outcome.console, outcome.errors, command_line};
  outcome.status = kav::run_sequence(environment, data);
}

std::string read_example(const std::string& name) {
  std::ifstream file(std::string(KAV_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read examples/" + name);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

int open_descriptor_count() {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) throw std::runtime_error("cannot list /proc/self/fd");
  int count = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(folder);
  return count - 1;  // the listing's own descriptor
}

}  // namespace kav_test
