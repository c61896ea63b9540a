// SPDX-License-Identifier: MIT
// Fuzzes whole runs of the program in process, from the banner to the end.
//
// An input is four fields separated by '|':
//   console bytes | command-line text | series file name | series file bytes
// The series bytes are written to a file of that name, the console bytes are
// the replies (and a series typed on the console), the command line serves
// blank replies. Every run must end in one of two ways:
//   status 0: the console ends with the closing message, holds no failure
//     block, and the report exists (a file holding the report, or the report
//     on the console or standard error);
//   status 1: the console holds exactly one failure block, at its end, in one
//     of the block layouts, and no closing message;
// and no file descriptor may be left open.
//
// An input that starts with '!' (a byte the confined text never holds) also
// finds existing reports: before the run, every name that its console lines
// or command line could yield gets a small file of its own. A failing run
// must leave every file that existed before it (those and the series file)
// byte for byte as it was, and a complete run may replace only one of them.
//
// Everything happens in a private scratch folder, made once and entered at
// start-up. No name that the run can open or create may leave it: in the
// console and command-line text every byte outside a small alphabet is
// replaced by one inside it (the alphabet holds neither '/' nor '\', which
// the program also takes as a directory separator), and a '.' that would
// begin a name becomes '_'. Files that a run creates are removed after it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory_streams.h"
#include "fuzz_support.h"
#include "run/run_data.h"
#include "run/run_sequence.h"

namespace {

constexpr char FIELD_SEPARATOR = '|';
constexpr char EXISTING_REPORTS_MARK = '!';
constexpr std::size_t MAX_NAME_LENGTH = 64;
constexpr const char* MAX_LEN_FLAG = "-max_len=10240";
constexpr std::string_view CLOSING = "** Program KAV executed !! **\r\n";
constexpr std::string_view ERROR_MARK = "? Error: ";
// A failure block starts on a line of its own.
constexpr std::string_view BLOCK_START = "\r\n? Error: ";
constexpr std::string_view LOCATION_LINE = "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000";
// A line that only the report holds.
constexpr std::string_view REPORT_MARK = "Original Time Series";

// The characters that console and command-line text may hold: letters and
// digits for names and numbers, the separators of names and values, the
// characters that names may not hold, line ends and a control character.
constexpr std::string_view ALPHABET =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    ".,-_: \t\r\n*+;=?\"'()#\x01\x1a";

std::string scratch_folder;

using kav::fuzz::require;

bool starts_name(std::string_view text, std::size_t i) {
  return i == 0 || std::string_view(" ,\t\r\n").find(text[i - 1]) != std::string_view::npos;
}

// Console or command-line text, kept inside the alphabet, with no '.' where a
// name begins.
std::string confine(std::string_view text) {
  std::string confined(text);
  for (char& c : confined) {
    if (ALPHABET.find(c) == std::string_view::npos)
      c = ALPHABET[static_cast<unsigned char>(c) % ALPHABET.size()];
  }
  for (std::size_t i = 0; i < confined.size(); ++i) {
    if (confined[i] == '.' && starts_name(confined, i)) confined[i] = '_';
  }
  return confined;
}

// The series file's own name: one name of the folder, never empty.
std::string series_file_name(std::string_view text) {
  std::string name = confine(text.substr(0, MAX_NAME_LENGTH));
  for (char& c : name) {
    if (c == '\n' || c == '\r') c = '_';
  }
  return name.empty() ? "s.dat" : name;
}

std::string_view take_field(std::string_view& rest) {
  const std::size_t end = rest.find(FIELD_SEPARATOR);
  const std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  return field;
}

void write_file(const std::string& name, std::string_view bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  require(fd >= 0, "the series file can be written in the scratch folder");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    require(put > 0, "the series file can be written in the scratch folder");
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

std::string read_file(const char* name) {
  std::string bytes;
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return bytes;
}

// The names in the scratch folder.
std::vector<std::string> folder_entries() {
  std::vector<std::string> names;
  DIR* folder = ::opendir(".");
  require(folder != nullptr, "the scratch folder can be listed");
  while (const dirent* entry = ::readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(folder);
  return names;
}

int open_descriptor_count() {
  DIR* folder = ::opendir("/proc/self/fd");
  require(folder != nullptr, "/proc/self/fd can be listed");
  int count = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(folder);
  return count;
}

std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool is_code_field(std::string_view field) {
  if (field.size() != 5) return false;
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) return false;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
  }
  return true;
}

// The console from the "? Error: " line to its end is one failure block: a
// refusal (the message alone), an arithmetic fault (with its code) or a file
// or console failure (with code, status and location line).
bool is_failure_block(std::string_view block) {
  std::vector<std::string_view> lines;
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    if (end == std::string_view::npos) return false;
    lines.push_back(block.substr(0, end));
    block.remove_prefix(end + 2);
  }
  if (lines.empty() || lines.size() > 3) return false;
  const std::string_view message = lines[0].substr(ERROR_MARK.size());
  constexpr std::string_view CODE_LABEL = "  Error Code";
  switch (lines.size()) {
    case 1:
      return message.starts_with("Too few data points: N=") || message.starts_with("No level set: ");
    case 2:
      return message.starts_with("REAL ") || message.starts_with("SQRT ") || message.starts_with("LN ")
                 ? lines[1].size() == CODE_LABEL.size() + 5 && lines[1].starts_with(CODE_LABEL) &&
                       is_code_field(lines[1].substr(CODE_LABEL.size()))
                 : false;
    default: {
      constexpr std::string_view STATUS_LABEL = ", Status  ";
      const std::string_view code_line = lines[1];
      // A name refused for its length shows its first 64 characters (each
      // escaped as up to four) and "...", past the usual 78.
      const bool cut_name = message.starts_with("File name error in file ") && message.ends_with("...") &&
                            message.size() <= 24 + 4 * MAX_NAME_LENGTH + 3;
      if ((message.size() > 78 && !cut_name) || message.find(" error in file ") == std::string_view::npos) {
        return false;
      }
      if (code_line.size() != CODE_LABEL.size() + 5 + STATUS_LABEL.size() + 4) return false;
      if (!code_line.starts_with(CODE_LABEL) || !is_code_field(code_line.substr(CODE_LABEL.size(), 5))) {
        return false;
      }
      if (code_line.substr(CODE_LABEL.size() + 5, STATUS_LABEL.size()) != STATUS_LABEL) return false;
      for (const char c : code_line.substr(code_line.size() - 4)) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
      }
      return lines[2] == LOCATION_LINE;
    }
  }
}

struct ExistingFile {
  std::string name;
  std::string bytes;
};

// A small file for every name that the console lines or the command line
// could yield (a whole line with its trailing blanks cut, or a word between
// blanks and commas), but the series file's own.
std::vector<ExistingFile> plant_existing_reports(std::string_view console_text, std::string_view command_line,
                                                 const std::string& series_name) {
  std::vector<ExistingFile> planted;
  const auto plant = [&](std::string_view name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.remove_suffix(1);
    if (name.empty() || name.size() > MAX_NAME_LENGTH || name == series_name || name.front() == '.') return;
    if (name.find_first_of("\r\n") != std::string_view::npos) return;
    for (const ExistingFile& file : planted) {
      if (file.name == name) return;
    }
    ExistingFile file{std::string(name), "old report of " + std::string(name) + "\r\n"};
    write_file(file.name, file.bytes);
    planted.push_back(std::move(file));
  };
  const auto plant_words = [&](std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == ' ' || text[i] == ',' || text[i] == '\n' || text[i] == '\r') {
        plant(text.substr(start, i - start));
        start = i + 1;
      }
    }
  };
  for (std::string_view lines = console_text; !lines.empty();) {
    const std::size_t end = lines.find('\n');
    plant(lines.substr(0, end));
    if (end == std::string_view::npos) break;
    lines.remove_prefix(end + 1);
  }
  plant_words(console_text);
  plant_words(command_line);
  return planted;
}

// A relative path given to the fuzzer, made absolute before the folder
// changes.
std::string absolute(const std::string& start, std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  return start + "/" + std::string(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  char start[4096];
  require(::getcwd(start, sizeof start) != nullptr, "the starting folder is known");

  // The fuzzer's own paths (corpus folders, artifacts, dictionary) keep
  // meaning what they meant in the starting folder; artifacts go there too
  // unless a prefix is given, and inputs are bounded to a few KB.
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  bool has_max_len = false;
  bool has_artifact_prefix = false;
  constexpr std::string_view PATH_FLAGS[] = {
      "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-features_dir=", "-merge_control_file="};
  for (int i = 0; i < *argc; ++i) {
    std::string_view argument((*argv)[i]);
    std::string rewritten(argument);
    if (i > 0 && !argument.starts_with("-")) rewritten = absolute(start, argument);
    for (const std::string_view flag : PATH_FLAGS) {
      if (argument.starts_with(flag)) {
        rewritten = std::string(flag) + absolute(start, argument.substr(flag.size()));
      }
    }
    has_max_len = has_max_len || argument.starts_with("-max_len=");
    has_artifact_prefix = has_artifact_prefix || argument.starts_with("-artifact_prefix=");
    arguments.push_back(rewritten);
  }
  if (!has_max_len) arguments.emplace_back(MAX_LEN_FLAG);
  if (!has_artifact_prefix) arguments.push_back(std::string("-artifact_prefix=") + start + "/");
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kav_fuzz_run.XXXXXX";
  require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
  scratch_folder = pattern;
  require(::chdir(scratch_folder.c_str()) == 0, "the scratch folder can be entered");
  std::atexit([] {
    for (const std::string& name : folder_entries()) ::unlink(name.c_str());
    if (::chdir("/") == 0) ::rmdir(scratch_folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kav::RunData run_data;

  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const bool with_existing_reports = !rest.empty() && rest.front() == EXISTING_REPORTS_MARK;
  if (with_existing_reports) rest.remove_prefix(1);
  const std::string console_text = confine(take_field(rest));
  // Arguments hold no line ends in practice; without them every failure
  // block stays three lines, whatever name it shows.
  std::string command_line = confine(take_field(rest));
  for (char& c : command_line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  const std::string series_name = series_file_name(take_field(rest));
  const std::string_view series_bytes = rest;

  write_file(series_name, series_bytes);
  std::vector<ExistingFile> existing;
  if (with_existing_reports) existing = plant_existing_reports(console_text, command_line, series_name);
  const auto existed = [&](const std::string& name) {
    for (const ExistingFile& file : existing) {
      if (file.name == name) return true;
    }
    return false;
  };
  const int descriptors_before = open_descriptor_count();

  kav::MemoryInput console_input(console_text);
  kav::MemoryOutput console_output;
  kav::MemoryOutput error_output;
  kav::RunEnvironment environment{console_input, console_output, error_output, command_line};
  const int status = kav::run_sequence(environment, run_data);

  require(open_descriptor_count() == descriptors_before, "every descriptor the run opened is closed");

  const std::string_view console = console_output.text();
  std::vector<std::string> created;
  for (std::string& name : folder_entries()) {
    require(name.find('/') == std::string::npos, "names stay in the scratch folder");
    if (name != series_name && !existed(name)) created.push_back(std::move(name));
  }
  require(created.size() <= 1, "a run creates at most the report file");
  std::vector<std::string> replaced;
  for (const ExistingFile& file : existing) {
    if (read_file(file.name.c_str()) != file.bytes) replaced.push_back(file.name);
  }

  if (status == 0) {
    require(console.ends_with(CLOSING), "a complete run ends with the closing message");
    require(count_of(console, BLOCK_START) == 0, "a complete run shows no failure block");
    // The report may replace the series file when the series came from the
    // console.
    require(created.size() + replaced.size() <= 1, "a complete run writes at most one report");
    const std::string& report_name = !created.empty()    ? created.front()
                                     : !replaced.empty() ? replaced.front()
                                                         : series_name;
    const std::string report = read_file(report_name.c_str());
    const bool report_in_file = report != series_bytes && report.find(REPORT_MARK) != std::string::npos;
    const bool report_on_console = console.find(REPORT_MARK) != std::string_view::npos;
    const bool report_on_errors = error_output.text().find(REPORT_MARK) != std::string::npos;
    require(report_in_file || report_on_console || report_on_errors, "a complete run leaves its report");
  } else {
    require(status == 1, "a failing run exits with status 1");
    require(replaced.empty(), "a failing run leaves every existing report as it was");
    require(read_file(series_name.c_str()) == series_bytes, "a failing run leaves the series file as it was");
    require(count_of(console, BLOCK_START) == 1, "a failing run shows exactly one failure block");
    require(console.find(CLOSING.substr(0, CLOSING.size() - 2)) == std::string_view::npos,
            "a failing run shows no closing message");
    const std::size_t block = console.find(BLOCK_START) + 2;
    require(is_failure_block(console.substr(block)), "the failure block has its layout and ends the console");
  }

  for (const std::string& name : folder_entries()) ::unlink(name.c_str());
  return 0;
}
