// SPDX-License-Identifier: MIT
// The command line of kav-batch: options anywhere among the names, values
// attached or following, and every usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch_options.h"

namespace kav::batch {
namespace {

// The vector holds only views. Here they point at string literals, so the argument texts outlive
// the call.
BatchOptions parse(std::vector<std::string_view> arguments) {
  return parse_batch_options(arguments);
}

// Flattens the sources into one line, so that a single comparison checks both their kind and their
// order: a name stands as it is, a list file gets "@" before it, and standard input is "@-".
std::string sources_of(const BatchOptions& options) {
  std::string text;
  for (const NameSource& source : options.sources) {
    if (!text.empty()) text += ' ';
    switch (source.kind) {
      case NameSource::Kind::name:
        text += source.text;
        break;
      case NameSource::Kind::list_file:
        text += "@" + source.text;
        break;
      case NameSource::Kind::list_stdin:
        text += "@-";
        break;
    }
  }
  return text;
}

TEST(BatchOptions, ValuesAttachedOrFollowing) {
  // Mixes the ways to give a value: following ("--format csv"), attached to a short option
  // ("-j4"), and attached by an equals sign ("--reports=out"). The names a.dat and b.dat stand
  // between options, so a value taken for a name, or the reverse, would show in the list of
  // sources.
  const BatchOptions options = parse({"a.dat", "--format", "csv", "-j4", "b.dat", "--reports=out",
                                      "--files-from", "list", "-q", "--bootstrap", "50"});
  ASSERT_EQ(options.action, BatchOptions::Action::run) << options.usage_message;
  EXPECT_EQ(options.format, TableFormat::csv);
  EXPECT_EQ(options.jobs, 4);
  EXPECT_EQ(options.bootstrap, 50);
  EXPECT_EQ(options.reports_directory, "out");
  EXPECT_TRUE(options.write_reports);
  EXPECT_TRUE(options.quiet);
  EXPECT_EQ(sources_of(options), "a.dat b.dat @list");
}

TEST(BatchOptions, Defaults) {
  const BatchOptions options = parse({"a.dat"});
  EXPECT_EQ(options.format, TableFormat::tsv);
  EXPECT_EQ(options.jobs, 0);  // the cores available, decided by main
  EXPECT_EQ(options.bootstrap, 0);
  EXPECT_TRUE(options.write_reports);
  EXPECT_TRUE(options.reports_directory.empty());
  EXPECT_FALSE(options.quiet);
}

TEST(BatchOptions, NameSourcesInOrder) {
  // "--" ends the options but not the meaning of a lone "-": after it "-q" is a plain name, while
  // "-" still stands for standard input.
  EXPECT_EQ(sources_of(parse({"-", "a", "--files-from=-", "--", "-q", "-"})), "@- a @- -q @-");
  EXPECT_EQ(sources_of(parse({"--no-reports", "--jobs", "2", "x"})), "x");
  EXPECT_FALSE(parse({"--no-reports", "x"}).write_reports);
}

TEST(BatchOptions, HelpAndVersionWinOverErrors) {
  EXPECT_EQ(parse({"--bogus", "-h"}).action, BatchOptions::Action::help);
  EXPECT_EQ(parse({"--help"}).action, BatchOptions::Action::help);
  EXPECT_EQ(parse({"--jobs", "0", "--version"}).action, BatchOptions::Action::version);
  EXPECT_EQ(parse({"--version", "--help"}).action, BatchOptions::Action::version);
  // After "--", or as an option's value, they are names.
  EXPECT_EQ(sources_of(parse({"--", "--help"})), "--help");
  EXPECT_EQ(sources_of(parse({"--files-from", "--help"})), "@--help");
}

TEST(BatchOptions, UsageErrors) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string message;
  } cases[] = {
      {{}, "no series given"},
      {{"-q"}, "no series given"},
      {{"--format", "xml", "a"}, "option '--format' takes tsv, csv or jsonl, not 'xml'"},
      {{"--format"}, "option '--format' needs a value"},
      {{"a", "--jobs"}, "option '--jobs' needs a value"},
      {{"--jobs", "0", "a"}, "option '--jobs' takes a whole number from 1 to 256, not '0'"},
      {{"--jobs=257", "a"}, "option '--jobs' takes a whole number from 1 to 256, not '257'"},
      {{"-j", "2x", "a"}, "option '-j' takes a whole number from 1 to 256, not '2x'"},
      {{"-j-1", "a"}, "option '-j' takes a whole number from 1 to 256, not '-1'"},
      {{"--bootstrap=0", "a"}, "option '--bootstrap' takes a whole number from 1 to 100000, not '0'"},
      {{"--bootstrap", "100001", "a"},
       "option '--bootstrap' takes a whole number from 1 to 100000, not '100001'"},
      {{"a", "--bootstrap"}, "option '--bootstrap' needs a value"},
      {{"--reports=", "a"}, "option '--reports' takes a folder name, not ''"},
      {{"--files-from="}, "option '--files-from' takes a file name, not ''"},
      {{"--reports", "r", "--no-reports", "a"}, "--reports and --no-reports exclude each other"},
      {{"--quiet=yes", "a"}, "option '--quiet' takes no value, not 'yes'"},
      {{"-qq", "a"}, "option '-q' takes no value, not 'q'"},
      {{"--help=1", "a"}, "option '--help' takes no value, not '1'"},
      {{"-x", "a"}, "unknown option '-x'"},
      {{"--jobz", "2", "a"}, "unknown option '--jobz'"},
      {{"--jobs", "1", "--job=2", "--jobz", "a"},
       "unknown option '--job=2'"},  // the first problem; no abbreviations,
  };
  for (const auto& c : cases) {
    const BatchOptions options = parse(c.arguments);
    EXPECT_EQ(options.action, BatchOptions::Action::usage_error) << c.message;
    EXPECT_EQ(options.usage_message, c.message);
  }
}

}  // namespace
}  // namespace kav::batch
