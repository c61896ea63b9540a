// SPDX-License-Identifier: MIT
// File names through whole runs, from a reply and from the command line: the
// bytes a refused or missing name shows in its failure block, and names too
// long to be kept whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory_streams.h"
#include "run/run_data.h"
#include "run/run_sequence.h"
#include "support/file_text.h"

namespace kav {
namespace {

namespace fs = std::filesystem;
using support::file_text;
using namespace std::string_view_literals;

struct Outcome {
  int status;
  std::string console;
};

// One static RunData serves every call, so a run starts with whatever the previous run left in it,
// while the streams are new each time. Text written to the errors stream is dropped; callers
// compare only the status and the console.
Outcome run(const std::string& replies, const std::string& command_line = "") {
  static RunData data;
  MemoryInput input(replies);
  MemoryOutput console;
  MemoryOutput errors;
  RunEnvironment environment{input, console, errors, command_line};
  const int status = run_sequence(environment, data);
  return {status, console.text()};
}

// Builds the whole failure block with its CR LF line ends and an all-zero register line. Callers
// match it with ends_with, so any output after the block fails the test.
std::string io_block(std::string_view message, std::string_view code_line) {
  return "\r\n? Error: " + std::string(message) + "\r\n" + std::string(code_line) +
         "\r\nPC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n";
}

constexpr std::string_view FILE_NAME_CODE = "  Error Code 1027, Status  0007";
constexpr std::string_view NOT_FOUND_CODE = "  Error Code 1032, Status  000A";
constexpr std::string_view SERIES_PROMPT = "Give Input Filename: ";

struct Shown {
  std::string_view name;
  std::string_view shown;
  std::string_view code_line;  // a refused character, or a name that is allowed but names no file
  bool one_argument;           // holds no blank or comma, so the command line passes it whole
};

// Bytes below 0x20 appear as a caret and the byte plus 0x40, so 0x01 gives ^A and 0x1B gives ^[,
// while 0x7F gives ^?. These names are refused. Bytes of the 0x80 to 0x9F controls appear in hex,
// alone or as the UTF-8 pair C2 9B, and such names fail only because no file is found. The UTF-8
// letter C3 A9 passes unchanged. Two literals are split after \x9b because the digits that follow
// would otherwise be read as part of the hex escape.
const Shown SHOWN_NAMES[] = {
    {"a\x01z", "File name error in file a^Az", FILE_NAME_CODE, true},
    {"\x1b]0;owned\x07", "File name error in file ^[]0;owned^G", FILE_NAME_CODE, true},
    {"x\r** Program KAV executed !! **\x1b[K", "File name error in file x^M** Program KAV executed !! **^[[K",
     FILE_NAME_CODE, false},
    {"del\x7f", "File name error in file del^?", FILE_NAME_CODE, true},
    {"\xc3\xa9t\xc3\xa9\x1b[2J", "File name error in file \xc3\xa9t\xc3\xa9^[[2J", FILE_NAME_CODE, true},
    {"c1\x9b"
     "31m",
     "File not found error in file c1\\x9B31m", NOT_FOUND_CODE, true},
    {"u\xc2\x9b"
     "2J",
     "File not found error in file u\\xC2\\x9B2J", NOT_FOUND_CODE, true},
    {"\xc3\xa9t\xc3\xa9.dat", "File not found error in file \xc3\xa9t\xc3\xa9.dat", NOT_FOUND_CODE, true},
};

TEST(NamesInRuns, ARefusedOrMissingNameShowsItsControlCharactersEscaped) {
  for (const Shown& c : SHOWN_NAMES) {
    // Starting the expected text at the prompt also proves that nothing is printed between the
    // prompt and the block.
    const std::string expected = std::string(SERIES_PROMPT) + io_block(c.shown, c.code_line);
    const Outcome by_reply = run(std::string(c.name) + "\n");
    EXPECT_EQ(by_reply.status, 1);
    EXPECT_TRUE(by_reply.console.ends_with(expected))
        << by_reply.console.substr(by_reply.console.find("Give"));
    if (!c.one_argument) continue;
    const Outcome by_command_line = run("\n", std::string(c.name));
    EXPECT_EQ(by_command_line.status, 1);
    EXPECT_TRUE(by_command_line.console.ends_with(expected))
        << by_command_line.console.substr(by_command_line.console.find("Give"));
  }
}

// A 64-character report name is used; one character more is refused, from a
// reply or from the command line, and the file that the first 64 characters
// name is left as it was.
TEST(NamesInRuns, ANameOver64CharactersIsRefusedNotCut) {
  // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable array.
  char pattern[] = "/tmp/kav-names-XXXXXX";
  const fs::path scratch = ::mkdtemp(pattern);
  fs::copy_file(KAV_SOURCE_DIR "/examples/nine_pairs.dat", scratch / "s.dat");
  const std::string series = (scratch / "s.dat").string();
  const std::string prefix = scratch.string() + "/";
  // Pads the full path to exactly 64 characters: a 22-character prefix takes 42 letters. The
  // prefix must not exceed 64, or the unsigned subtraction wraps.
  const std::string name64 = prefix + std::string(64 - prefix.size(), 'r');
  const std::string name65 = name64 + "x";
  const std::string old = "old report\r\n";

  struct Case {
    const char* what;
    std::string replies;
    std::string command_line;
    bool refused;
  } cases[] = {
      {"64 from a reply", series + "\n" + name64 + "\n", "", false},
      {"65 from a reply", series + "\n" + name65 + "\n", "", true},
      {"65 from a reply with blanks after it", series + "\n" + name65 + "   \n", "", true},
      {"64 from the command line", "\n\n", "s.dat " + name64, false},
      {"65 from the command line", "\n\n", "s.dat " + name65, true},
  };
  // The command-line cases name the series as plain s.dat, which resolves only from inside the
  // scratch directory.
  ASSERT_EQ(::chdir(scratch.c_str()), 0);
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the run. Rewriting it each time also undoes the report of an earlier accepted case.
    std::ofstream(name64, std::ios::binary) << old;
    const Outcome outcome = run(c.replies, c.command_line);
    if (c.refused) {
      EXPECT_EQ(outcome.status, 1) << c.what;
      EXPECT_TRUE(
          outcome.console.ends_with(io_block("File name error in file " + name64 + "...", FILE_NAME_CODE)))
          << c.what << outcome.console.substr(outcome.console.find("Give"));
      EXPECT_EQ(file_text(name64), old) << c.what;
    } else {
      EXPECT_EQ(outcome.status, 0) << c.what;
      EXPECT_NE(file_text(name64).find("Original Time Series"), std::string::npos) << c.what;
    }
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) names.push_back(entry.path());
    // Directory order is unspecified, hence the sort; name64 comes first because 'r' precedes 's'
    // after the shared prefix. A file created under the 65-character name would show up as a third
    // entry.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{name64, series})) << c.what;
  }
  // Leaves the scratch directory before deleting it, so later tests in this process do not run
  // from a removed directory.
  ASSERT_EQ(::chdir("/"), 0);
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace kav
