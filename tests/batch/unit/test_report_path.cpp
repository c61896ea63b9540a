// SPDX-License-Identifier: MIT
// Where a series' report goes.
#include <gtest/gtest.h>

#include <string>

#include "batch/report_path.h"

namespace kav::batch {
namespace {

// Just the last dot of the last path component counts: "run/a.b.dat" keeps "a.b", the dot in
// "dir.d/a" belongs to the folder, and the leading dot of ".hidden" starts no extension. A reports
// folder replaces the series' own folder.
TEST(ReportPath, ExtensionReplacedOrAdded) {
  const struct {
    const char* series;
    const char* reports_directory;
    const char* report;
  } cases[] = {
      {"a.dat", "", "a.rep"},
      {"run/a.dat", "", "run/a.rep"},
      {"run/a.b.dat", "", "run/a.b.rep"},
      {"a", "", "a.rep"},
      {".hidden", "", ".hidden.rep"},
      {"dir.d/a", "", "dir.d/a.rep"},
      {"a.", "", "a.rep"},
      {"a.rep", "", "a.rep.rep"},  // never the series' own name
      {"a.REP", "", "a.rep"},
      {"run/a.dat", "out", "out/a.rep"},
      {"run/a.dat", "out/", "out/a.rep"},
      {"a.dat", "/tmp/r", "/tmp/r/a.rep"},
      {"/data/x.rep", "out", "out/x.rep.rep"},
      {"dir.d/a", "out", "out/a.rep"},
  };
  // Starts filled and is reused for each case, so a function that appended instead of replacing
  // would fail.
  std::string path = "previous contents";
  for (const auto& c : cases) {
    make_report_path(c.series, c.reports_directory, path);
    EXPECT_EQ(path, c.report) << c.series << " into '" << c.reports_directory << "'";
  }
}

}  // namespace
}  // namespace kav::batch
