// SPDX-License-Identifier: MIT
// From a reply to the file opened: trailing blanks, names for blank replies
// from the command line and the UNIT prompt, refused characters, devices,
// directory separators (the rules themselves: test_file_name_rules.cpp).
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

TEST(ResolveFileName, BlankRepliesTakeNamesFromTheBufferOrTheUnitPrompt) {
  // Two blank replies, for the series file (UNIT 4) and the report (UNIT 30).
  const std::string ask_series = "File name missing or blank - Please enter name\r\nUNIT 4? ";
  const std::string ask_report = "File name missing or blank - Please enter name\r\nUNIT 30? ";
  struct Case {
    const char* what;
    std::string command_line, typed;
    std::string series, report, shown;
  };
  const Case cases[] = {
      {"command-line names in order", "a.dat b.rep", "", "a.dat", "b.rep", ""},
      {"the second blank reply asks with the UNIT prompt", "a.dat", "out.rep\n", "a.dat", "out.rep",
       ask_report},
      {"a comma before a name empties the buffer", "a.dat,,b.dat", "c.dat\n", "a.dat", "c.dat", ask_report},
      {"the prompt repeats until a line yields a name; the rest of the line stays", "", "\n  \nx.dat y.dat\n",
       "x.dat", "y.dat", ask_series + ask_series + ask_series},
  };
  for (const Case& c : cases) {
    Dialog d(c.command_line, c.typed);
    EXPECT_EQ(d.resolve(""), c.series) << c.what;
    EXPECT_EQ(d.resolve("", REPORT_FILE_NUMBER), c.report) << c.what;
    EXPECT_EQ(d.shown.text(), c.shown) << c.what;
  }
}

TEST(ResolveFileName, CommandLineOver80CharactersIsIgnored) {
  Dialog d(std::string(81, 'a'), "b\n");
  EXPECT_EQ(d.resolve(""), "b");
}

// A UNIT line holds 80 characters for the names: a name that the end of the
// buffer cuts is refused, shown as cut, rather than used as another name; a
// name that starts after the 80th character is simply not there.
TEST(ResolveFileName, ANameCutByTheEndOfALongUnitLineIsRefused) {
  const std::string first = "a.dat" + std::string(70, ' ');  // 75 characters
  struct Case {
    std::string line;
    const char* report;  // nullptr: refused as cut
  } cases[] = {
      {first + "b.rep.long", nullptr},  // runs from 76 to 85
      {first + "b.rep", "b.rep"},       // ends at 80
      {first + "b.rep" + std::string(50, ' '), "b.rep"},
      {first + "     b.rep", "c.rep"},  // starts at 81: not in the buffer
  };
  for (const Case& c : cases) {
    Dialog d("", c.line + "\nc.rep\n");
    EXPECT_EQ(d.resolve(""), "a.dat");
    try {
      const std::string name = d.resolve("", REPORT_FILE_NUMBER);
      ASSERT_NE(c.report, nullptr) << c.line;
      EXPECT_EQ(name, c.report);
    } catch (const RunFailure& failure) {
      EXPECT_EQ(c.report, nullptr) << c.line;
      EXPECT_EQ(failure.code(), CODE_FILE_NAME);
      EXPECT_TRUE(failure.text_is_cut());
      EXPECT_EQ(failure.text(), "b.rep");
    }
  }
}

TEST(ResolveFileName, EndOfInputAtTheUnitPrompt) {
  Dialog d("");
  EXPECT_EQ(failure_code([&] { d.resolve(""); }), CODE_CONSOLE_END);
}

TEST(ResolveFileName, RefusedCharacters) {
  struct Case {
    const char* name;
    int code;  // 0: accepted
  };
  const Case cases[] = {
      {" lead", CODE_FILE_NAME}, {"a b", CODE_FILE_NAME},  {"a\"b", CODE_FILE_NAME},  {"a*b", CODE_FILE_NAME},
      {"a+b", CODE_FILE_NAME},   {"a,b", CODE_FILE_NAME},  {"a;b", CODE_FILE_NAME},   {"a=b", CODE_FILE_NAME},
      {"a?b", CODE_FILE_NAME},   {"a\tb", CODE_FILE_NAME}, {"a\x7f", CODE_FILE_NAME}, {"dir/a.dat", 0},
      {"dir\\a.dat", 0},         {"c:a.dat", 0},           {"a<b>.dat", 0},           {"a.b.c", 0},
  };
  for (const Case& c : cases) {
    Dialog d("");
    EXPECT_EQ(failure_code([&] { d.resolve(c.name); }), c.code) << c.name;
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

}  // namespace
}  // namespace kav
