#include "in_process_run.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/memory_streams.h"
#include "run/run_data.h"
#include "run/run_sequence.h"

namespace kav_test {

void FixedOutput::write(const char* bytes, std::size_t count) {
  if (count > CAPACITY - length_) throw std::length_error("console output beyond the test's buffer");
  std::memcpy(text_ + length_, bytes, count);
  length_ += count;
}

void run_program(std::string_view replies, RunOutcome& outcome, std::string_view command_line) {
  static kav::RunData data;
  kav::MemoryInput input(replies);
  kav::RunEnvironment environment{input, outcome.console, outcome.errors, command_line};
  outcome.status = kav::run_sequence(environment, data);
}

ScratchFolder::ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kav_alloc.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::write_file(const std::string& name, std::string_view bytes) const {
  std::ofstream file(path_ + "/" + name, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + name);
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
