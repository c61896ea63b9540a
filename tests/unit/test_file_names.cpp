// From a reply to the file opened: trailing blanks, names for blank replies
// from the command line and the UNIT prompt, refused characters, devices,
// directory separators.
#include <gtest/gtest.h>

#include <string>

#include "common/memory_streams.h"
#include "common/run_failure.h"
#include "run/file_names.h"

namespace kav {
namespace {

struct Dialog {
  explicit Dialog(std::string command_line, std::string typed = "")
      : command_line_text(std::move(command_line)), typed_text(std::move(typed)) {}
  std::string command_line_text;
  std::string typed_text;
  MemoryInput input{typed_text};
  MemoryOutput shown;
  ConsoleOutput console{shown};
  NameBuffer buffer{command_line_text};
  NameDialog dialog{console, input, buffer};

  std::string resolve(const std::string& reply, int number = SERIES_FILE_NUMBER) {
    std::string padded = reply;
    padded.resize(FILE_NAME_LENGTH, ' ');
    return std::string(resolve_file_name(padded, number, dialog).typed.view());
  }
};

int failure_code(auto&& operation) {
  try {
    operation();
  } catch (const RunFailure& failure) {
    return failure.code();
  }
  return 0;
}

TEST(ResolveFileName, TrailingBlanksCut) {
  Dialog d("");
  EXPECT_EQ(d.resolve("data.txt   "), "data.txt");
  EXPECT_EQ(d.shown.text(), "");
}

TEST(ResolveFileName, BlankRepliesTakeCommandLineNamesInOrder) {
  Dialog d("a.dat b.rep");
  EXPECT_EQ(d.resolve(""), "a.dat");
  EXPECT_EQ(d.resolve("", REPORT_FILE_NUMBER), "b.rep");
  EXPECT_EQ(d.shown.text(), "");
}

TEST(ResolveFileName, SecondBlankReplyAsksWithTheUnitPrompt) {
  Dialog d("a.dat", "out.rep\n");
  EXPECT_EQ(d.resolve(""), "a.dat");
  EXPECT_EQ(d.resolve("", REPORT_FILE_NUMBER), "out.rep");
  EXPECT_EQ(d.shown.text(), "File name missing or blank - Please enter name\r\nUNIT 30? ");
}

TEST(ResolveFileName, CommaBeforeANameEmptiesTheBuffer) {
  Dialog d("a.dat,,b.dat", "c.dat\n");
  EXPECT_EQ(d.resolve(""), "a.dat");
  EXPECT_EQ(d.resolve("", REPORT_FILE_NUMBER), "c.dat");
  EXPECT_EQ(d.shown.text(), "File name missing or blank - Please enter name\r\nUNIT 30? ");
}

TEST(ResolveFileName, UnitPromptRepeatsUntilALineYieldsAName) {
  Dialog d("", "\n  \nx.dat y.dat\n");
  EXPECT_EQ(d.resolve(""), "x.dat");
  const std::string ask = "File name missing or blank - Please enter name\r\nUNIT 4? ";
  EXPECT_EQ(d.shown.text(), ask + ask + ask);
  // The rest of the line stays for the next blank reply.
  EXPECT_EQ(d.resolve("", REPORT_FILE_NUMBER), "y.dat");
}

TEST(ResolveFileName, CommandLineOver80CharactersIsIgnored) {
  Dialog d(std::string(81, 'a'), "b\n");
  EXPECT_EQ(d.resolve(""), "b");
}

TEST(ResolveFileName, EndOfInputAtTheUnitPrompt) {
  Dialog d("");
  EXPECT_EQ(failure_code([&] { d.resolve(""); }), CODE_CONSOLE_END);
}

TEST(ResolveFileName, RefusedCharacters) {
  for (const char* name :
       {" lead", "a b", "a\"b", "a*b", "a+b", "a,b", "a;b", "a=b", "a?b", "a\tb", "a\x7f"}) {
    Dialog d("");
    EXPECT_EQ(failure_code([&] { d.resolve(name); }), CODE_FILE_NAME) << name;
  }
  for (const char* name : {"dir/a.dat", "dir\\a.dat", "c:a.dat", "a<b>.dat", "a.b.c"}) {
    Dialog d("");
    EXPECT_EQ(failure_code([&] { d.resolve(name); }), 0) << name;
  }
}

TEST(ResolveFileName, RefusalNamesTheFileAsTyped) {
  Dialog d("");
  try {
    d.resolve(" x.dat  ");
    FAIL();
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.text(), " x.dat");
    EXPECT_EQ(failure.failure_class(), CLASS_FILE_NAME);
  }
}

TEST(ResolveFileName, BackslashSeparatesDirectories) {
  Dialog d("");
  std::string padded = "dir\\sub\\a.dat";
  padded.resize(FILE_NAME_LENGTH, ' ');
  const ResolvedName name = resolve_file_name(padded, SERIES_FILE_NUMBER, d.dialog);
  EXPECT_EQ(name.typed.view(), "dir\\sub\\a.dat");
  EXPECT_EQ(name.path.view(), "dir/sub/a.dat");
}

TEST(DeviceOf, NamesBeforeTheLastPointOrFinalColon) {
  struct Case {
    const char* name;
    FileTarget target;
  } cases[] = {
      {"CON", FileTarget::console},         {"con", FileTarget::console},
      {"user.dat", FileTarget::console},    {"con:", FileTarget::console},
      {"ERR", FileTarget::standard_error},  {"Prn.txt", FileTarget::missing_device},
      {"LPT1", FileTarget::missing_device}, {"line", FileTarget::missing_device},
      {"console", FileTarget::path},        {"con.a.b", FileTarget::path},
      {"dir/con", FileTarget::path},        {"conx", FileTarget::path},
  };
  for (const Case& c : cases) EXPECT_EQ(device_of(c.name), c.target) << c.name;
}

}  // namespace
}  // namespace kav
