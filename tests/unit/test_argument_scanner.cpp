// SPDX-License-Identifier: MIT
// The companion programs' argument scanner: how options take their values,
// the first problem of form, the options that win, tables shared between
// programs, and the two lines of a usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/argument_scanner.h"

namespace kav::arguments {
namespace {

enum Key : int { quiet, jobs, trim, help };
constexpr OptionRule OWN[] = {
    {quiet, "--quiet", "-q", ValueForm::none},
    {jobs, "--jobs", "-j", ValueForm::required},
    {trim, "--trim", "", ValueForm::attached},
    {help, "--help", "-h", ValueForm::none, true},
};
// Another program's options, taken beside the own ones; its keys may repeat
// the own table's.
constexpr OptionRule SHARED[] = {{0, "--skip", "", ValueForm::required}};

// The items as text: "N:name" for a name, "T.K:spelled=value" for an option
// (T its table, K its key; "=value" only when it has one).
std::string items_of(const ScannedArguments& scanned) {
  std::string text;
  for (const ScannedItem& item : scanned.items) {
    if (!text.empty()) text += ' ';
    if (!item.is_option) {
      text.append("N:").append(item.name);
      continue;
    }
    text.append(std::to_string(item.option.table)).append(".").append(std::to_string(item.option.key));
    text.append(":").append(item.option.spelled);
    if (item.option.value) text.append("=").append(*item.option.value);
  }
  return text;
}

ScannedArguments scan(const std::vector<std::string_view>& arguments) {
  return scan_arguments(arguments, {OWN, SHARED});
}

TEST(ArgumentScanner, ValuesAttachedOrFollowingAndNamesInOrder) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string items;
  } cases[] = {
      {{"a", "--jobs", "4", "b"}, "N:a 0.1:--jobs=4 N:b"},
      {{"--jobs=4", "-j5", "-j", "6", "-j="}, "0.1:--jobs=4 0.1:-j=5 0.1:-j=6 0.1:-j=="},
      // A following value is taken whatever it looks like.
      {{"--jobs", "--", "-j", "-q"}, "0.1:--jobs=-- 0.1:-j=-q"},
      {{"--jobs=", "--jobs=a=b"}, "0.1:--jobs= 0.1:--jobs=a=b"},
      // An attached-only value never takes the next argument.
      {{"--trim", "0.5", "--trim=0.25"}, "0.2:--trim N:0.5 0.2:--trim=0.25"},
      {{"-q", "--quiet", "--skip", "3"}, "0.0:-q 0.0:--quiet 1.0:--skip=3"},
      // "-" and the empty argument are names; "--" ends the options once.
      {{"-", "", "--", "--", "-q", "--bogus"}, "N:- N: N:-- N:-q N:--bogus"},
  };
  for (const auto& c : cases) {
    const ScannedArguments scanned = scan(c.arguments);
    EXPECT_FALSE(scanned.problem) << c.items << ": " << *scanned.problem;
    EXPECT_EQ(items_of(scanned), c.items);
  }
}

TEST(ArgumentScanner, TheFirstProblemOfForm) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string problem;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--jobz=2", "-x"}, "unknown option '--jobz=2'"},
      {{"--job", "2"}, "unknown option '--job'"},  // no abbreviations
      {{"-x4"}, "unknown option '-x4'"},
      {{"---jobs", "2"}, "unknown option '---jobs'"},
      {{"a", "--jobs"}, "option '--jobs' needs a value"},
      {{"-j"}, "option '-j' needs a value"},
      {{"--quiet=", "--bogus"}, "option '--quiet' takes no value, not ''"},
      {{"-qq"}, "option '-q' takes no value, not 'q'"},
      {{"--skip"}, "option '--skip' needs a value"},
  };
  for (const auto& c : cases) {
    const ScannedArguments scanned = scan(c.arguments);
    ASSERT_TRUE(scanned.problem) << c.problem;
    EXPECT_EQ(*scanned.problem, c.problem);
    EXPECT_FALSE(scanned.winner);
  }
}

TEST(ArgumentScanner, HelpWinsAsAnOptionOnly) {
  for (const std::vector<std::string_view>& arguments : std::vector<std::vector<std::string_view>>{
           {"--bogus", "-h"}, {"--help", "--jobs"}, {"-j", "x", "--help"}}) {
    const ScannedArguments scanned = scan(arguments);
    ASSERT_TRUE(scanned.winner) << arguments.size();
    EXPECT_EQ(scanned.winner->key, help);
  }
  for (const std::vector<std::string_view>& arguments : std::vector<std::vector<std::string_view>>{
           {"--jobs", "--help"}, {"--", "-h"}, {"--help=1"}, {"-hq"}}) {
    EXPECT_FALSE(scan(arguments).winner) << arguments.back();
  }
}

TEST(ArgumentScanner, ValueProblemNamesTheOptionAsWrittenAndTheValue) {
  const ScannedArguments scanned = scan({"-j", "0", "--trim"});
  ASSERT_EQ(scanned.items.size(), 2u);
  EXPECT_EQ(option_value_problem(scanned.items[0].option, "a whole number"),
            "option '-j' takes a whole number, not '0'");
  EXPECT_EQ(option_value_problem(scanned.items[1].option, "a margin"),
            "option '--trim' takes a margin, not ''");
}

TEST(ArgumentScanner, UsageErrorIsTwoLinesWithTheMessageShownEscaped) {
  EXPECT_EQ(usage_error_text("kav-plot", "unknown option '--bogus'"),
            "kav-plot: unknown option '--bogus'\nTry 'kav-plot --help' for more information.\n");
  EXPECT_EQ(usage_error_text("kav-batch", "unknown option '--\x1b]0;x\a\xe2\x80\xae'"),
            "kav-batch: unknown option '--^[]0;x^G\\xE2\\x80\\xAE'\nTry 'kav-batch --help' for more "
            "information.\n");
  EXPECT_EQ(usage_error_text("kav-batch", "a\nb"),
            "kav-batch: a^Jb\nTry 'kav-batch --help' for more information.\n");
}

}  // namespace
}  // namespace kav::arguments
