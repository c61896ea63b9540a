// SPDX-License-Identifier: MIT
// Nothing of one series reaches the next: arrays, a workspace and an analysis
// reused from series to series give the bits that fresh ones give, whatever
// they held before (what a batch on any number of threads, in any order,
// relies on).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/scratch_folder.h"

namespace kav::engine {
namespace {

struct Read {
  std::optional<std::int32_t> count;  // none: the read failed
  std::vector<unsigned char> t;
  std::vector<unsigned char> x;
};

Read read_into(SeriesArrays& arrays, const std::string& path) {
  Read read;
  FileIdentity identity;
  try {
    read.count = arrays.read_file(path.c_str(), identity);
  } catch (const RunFailure&) {
  }
  // Every element, counted or not: a fresh run holds zeros in all of them.
  const auto* t = reinterpret_cast<const unsigned char*>(arrays.t().data());
  const auto* x = reinterpret_cast<const unsigned char*>(arrays.x().data());
  read.t.assign(t, t + sizeof(PointArray));
  read.x.assign(x, x + sizeof(PointArray));
  return read;
}

TEST(SeriesArrays, EachReadStartsFromTheZerosOfAFreshRun) {
  support::ScratchFolder folder;
  // Files that leave values behind, and files whose nulls read them.
  folder.write_file("trailing_t.dat", "1 2\r\n3 4\r\n5 6\r\n99\r\n");                // t(4) written, 3 pairs
  folder.write_file("fails_late.dat", "1 2\r\n3 4\r\n5 6\r\n7 8\r\n9 10\r\nx\r\n");  // 5 pairs, then a fault
  folder.write_file("slash.dat", "0 5\r\n1 1\r\n2 2 /\r\n7 7\r\n");  // 3 pairs, the rest untouched
  std::string full;
  for (int i = 1; i <= MAX_POINTS; ++i)
    full += std::to_string(i) + " " + std::to_string(MAX_POINTS - i) + "\r\n";
  folder.write_file("full.dat", full);
  folder.write_file("null_t4.dat", "0 5\r\n1 2\r\n3 6\r\n,7\r\n");      // t(4) a null
  folder.write_file("null_x2.dat", "0 5\r\n1,,2 1\r\n3 6\r\n4 7\r\n");  // x(2) a null
  folder.write_file("null_t5.dat", "0 5 1 2 3 6 4 7 , 8\r\n");          // t(5) a null
  folder.write_file("repeated_nulls.dat", "0 5\r\n6* 7 8\r\n");         // x(1) to t(4): nulls

  const std::vector<std::string> before = {"trailing_t.dat", "fails_late.dat", "slash.dat", "full.dat"};
  const std::vector<std::string> after = {"null_t4.dat", "null_x2.dat", "null_t5.dat", "repeated_nulls.dat",
                                          "slash.dat"};
  for (const std::string& next : after) {
    SeriesArrays fresh;
    const Read expected = read_into(fresh, folder / next);
    for (const std::string& first : before) {
      for (const std::string& second : before) {
        SCOPED_TRACE(first + ", " + second + ", then " + next);
        SeriesArrays reused;
        read_into(reused, folder / first);
        read_into(reused, folder / second);
        const Read got = read_into(reused, folder / next);
        EXPECT_EQ(got.count, expected.count);
        EXPECT_TRUE(got.t == expected.t) << "series_t differs from a fresh read";
        EXPECT_TRUE(got.x == expected.x) << "series_x differs from a fresh read";
      }
    }
  }
}

// What an analysis and its assessment give, as bits: the report, the
// warnings, the failure and its hint, a short bootstrap.
std::string outcome(std::span<const float> t, std::span<const float> x, Workspace& workspace,
                    Analysis& analysis) {
  std::string text;
  try {
    analyse(t, x, workspace, analysis);
    MemoryOutput report;
    FileRecords records(report);
    write_report(records, analysis);
    text = std::string(report.text());
    const auto warnings = engine::result_warnings(analysis);  // kept while its items are read
    for (const Warning& warning : warnings.items()) {
      text.push_back(' ');
      text.append(warning.code);
    }
    const BootstrapResult spread = engine::bootstrap(t, x, {8, 3}, workspace);
    text.append(reinterpret_cast<const char*>(&spread.sigma_opt), sizeof spread.sigma_opt);
    text.append(reinterpret_cast<const char*>(&spread.sigma_sym), sizeof spread.sigma_sym);
    text.push_back(' ');
    text.append(std::to_string(spread.succeeded));
  } catch (const RunFailure& failure) {
    text = "failed: ";
    text.append(failure_message(failure).view());
    text.push_back(' ');
    text.append(engine::failure_hint(t, x, failure, workspace).code);
  }
  return text;
}

std::vector<std::string> series_files() {
  std::vector<std::string> files;
  for (const char* name : {"nine_pairs.dat", "noisy_dip_512.dat", "worst_case_512.dat"}) {
    files.push_back(std::string(KAV_SOURCE_DIR "/examples/") + name);
  }
  for (const char* name :
       {"all_t_one_float.dat", "all_x_one_float.dat", "ringing.dat", "ties_of_16_shuffled.dat",
        "tiny_dip_e18.dat", "two_t_interleaved.dat", "zig_zag.dat", "fail_too_few_points.dat"}) {
    files.push_back(std::string(KAV_SOURCE_DIR "/tests/adversarial/") + name);
  }
  return files;
}

TEST(ReusedWorkspace, GivesTheBitsOfAFreshOneWhateverItHeld) {
  struct Pairs {
    std::vector<float> t;
    std::vector<float> x;
  };
  std::vector<Pairs> series;
  for (const std::string& path : series_files()) {
    SeriesArrays arrays;
    FileIdentity identity;
    const auto count = static_cast<std::size_t>(arrays.read_file(path.c_str(), identity));
    series.push_back(
        {{arrays.t().data(), arrays.t().data() + count}, {arrays.x().data(), arrays.x().data() + count}});
  }
  // A peak, which fails with a hint, and a monotone series.
  series.push_back({{1, 2, 3, 4, 5}, {0, 1, 3, 1, 0}});
  series.push_back({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}});

  std::vector<std::string> expected;
  for (const Pairs& pairs : series) {
    Workspace workspace;
    Analysis analysis;
    expected.push_back(outcome(pairs.t, pairs.x, workspace, analysis));
  }
  // Filled with bytes that are no number a stage could leave (NaN, -1 as an
  // int) or with large finite values, then reused across the series in
  // both orders.
  for (const int poison : {0xFF, 0x7F, 0x00}) {
    for (const bool backwards : {false, true}) {
      SCOPED_TRACE("poison " + std::to_string(poison) + (backwards ? ", backwards" : ", forwards"));
      Workspace workspace;
      Analysis analysis;
      std::memset(static_cast<void*>(&workspace.scratch()), poison, sizeof(AnalysisScratch));
      std::memset(static_cast<void*>(&analysis.data()), poison, sizeof(AnalysisData));
      for (std::size_t k = 0; k < series.size(); ++k) {
        const std::size_t i = backwards ? series.size() - 1 - k : k;
        EXPECT_EQ(outcome(series[i].t, series[i].x, workspace, analysis), expected[i]) << "series " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kav::engine
