// SPDX-License-Identifier: MIT
// The public library (kav/kav.h) against the program: the reports and
// summaries of the golden runs byte for byte, generated series against whole
// in-process runs, every failure with the block that kav prints, the limits
// of analyse(), and analyses on several threads at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/memory_streams.h"
#include "kav/kav.h"
#include "run/run_data.h"
#include "run/run_sequence.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF line ends that the comparisons rely on. A file that cannot be opened
// gives an empty string, not an error; run_program_on leans on this when a run wrote no report.
std::string file_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string report_of(const Analysis& analysis) {
  std::ostringstream out;
  write_report(out, analysis);
  return out.str();
}

std::string summary_of(const Analysis& analysis) {
  std::ostringstream out;
  write_summary(out, analysis);
  return out.str();
}

// The size is tested first because the subtraction is unsigned and would wrap for a text shorter
// than the end. The tests compare only the end of a console text, since the dialog stands before
// it.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Works in a folder for the length of a scope.
class InFolder {
 public:
  // The working folder belongs to the whole process, so this must not be used while other threads
  // resolve relative paths. The destructor puts the old folder back on every way out of the scope,
  // including a continue, an exception or the return inside a failed ASSERT.
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path previous_;
};

// A file name reply as the dialog keeps it: 64 characters, trailing blanks cut.
std::string reply_name(std::istream& replies) {
  std::string line;
  std::getline(replies, line);
  line = line.substr(0, 64);
  // For a reply of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole line
  // is erased and the name comes out empty.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

TEST(LibraryApi, GoldenRunsGiveTheSameReportSummaryAndBlocks) {
  int compared_reports = 0;
  int compared_blocks = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(KAV_SOURCE_DIR "/tests/golden/cases")) {
    const fs::path case_dir = entry.path();
    std::ifstream replies(case_dir / "replies", std::ios::binary);
    const std::string series_name = reply_name(replies);
    const std::string report_name = reply_name(replies);
    // Plain files of the case's input only: device names, blank replies and
    // names the dialog rewrites are the dialog's own business.
    if (series_name.empty() || fs::path(series_name).is_absolute() || fs::exists(case_dir / "args") ||
        !fs::exists(fs::symlink_status(case_dir / "input" / series_name))) {
      // The existence test looks at the link itself, not at its target, so a case whose series is
      // a dangling link still runs and has its failure compared. Cases with an args file are
      // passed over.
      continue;
    }
    const std::string console = file_bytes(case_dir / "expected" / "console");
    const int status = std::stoi(file_bytes(case_dir / "expected" / "status"));

    // The series name is relative to the input folder, so the folder must be entered before the
    // read. The expected report is read while it is still entered, which works only if
    // KAV_SOURCE_DIR is an absolute path.
    const InFolder folder(case_dir / "input");
    Workspace workspace;
    Analysis analysis;
    try {
      const Series series = read_series(series_name);
      analyse(series.t(), series.x(), workspace, analysis);
    } catch (const Error& error) {
      EXPECT_EQ(status, 1) << case_dir;
      EXPECT_TRUE(ends_with(console, "\r\n" + error.block())) << case_dir << "\n" << error.block();
      ++compared_blocks;
      continue;
    }
    const fs::path report = case_dir / "expected" / "files" / report_name;
    // An analysis can succeed where the recorded run did not end well or left no regular report
    // file; there is then nothing to compare, and the case counts for neither total.
    if (status != 0 || !fs::is_regular_file(report)) continue;
    EXPECT_EQ(report_of(analysis), file_bytes(report)) << case_dir;
    EXPECT_TRUE(ends_with(console, summary_of(analysis) + "** Program KAV executed !! **\r\n")) << case_dir;
    ++compared_reports;
  }
  // Cases are skipped without a word above, so these lower bounds keep the test from passing with
  // little or nothing compared.
  EXPECT_GE(compared_reports, 6);
  EXPECT_GE(compared_blocks, 5);
}

// Seeded series: dips of several shapes, widths and noise levels, pairs in
// scrambled order, with ties in time and plateaus among them.
struct GeneratedSeries {
  std::vector<float> t;
  std::vector<float> x;
};

// The same seed gives the same series on every run: the state is unsigned and wraps modulo 2^32 by
// definition. The low 8 bits are dropped because the low bits of such a generator repeat after
// short periods.
GeneratedSeries generated_series(std::uint32_t seed) {
  std::uint32_t state = seed * 2654435761u + 1u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  // The remainder is 0 to 507, so a series has 5 to 512 pairs and stays within the limit of
  // analyse().
  const int count = 5 + static_cast<int>(next() % 508);
  const int shape = static_cast<int>(seed % 4);
  const float centre = static_cast<float>(next() % 1000) / 1000.0f;
  const float noise = static_cast<float>(next() % 100) / 400.0f;
  GeneratedSeries series;
  for (int i = 0; i < count; ++i) {
    float time = static_cast<float>(i) / static_cast<float>(count - 1);
    // For every third seed, points 3, 10, 17 and so on take the time of the point before them,
    // which makes the ties.
    if (seed % 3 == 0 && i % 7 == 3) time = static_cast<float>(i - 1) / static_cast<float>(count - 1);
    const float u = time - centre;
    float value = shape == 0   ? u * u
                  : shape == 1 ? std::fabs(u)
                  : shape == 2 ? -std::exp(-u * u * 40.0f)
                               : std::floor(std::fabs(u) * 8.0f) / 8.0f;  // plateaus
    // The factor runs from -1 to 1 and noise is at most 0.2475. No shape exceeds 1, as time and
    // centre both lie within 0 to 1, so a value is at most 1.2475 and stays below the 2.0 given to
    // both ends.
    value += noise * (static_cast<float>(next() % 2001) / 1000.0f - 1.0f);
    series.t.push_back(time);
    series.x.push_back(value);
  }
  // The ends raised, so that the series has level sets.
  series.x.front() = 2.0f;
  series.x.back() = 2.0f;
  // A Fisher-Yates shuffle. Each swap uses the same i and j for both vectors, so a time keeps its
  // value while the order of the pairs changes.
  for (int i = count - 1; i > 0; --i) {
    const int j = static_cast<int>(next() % static_cast<std::uint32_t>(i + 1));
    std::swap(series.t[static_cast<std::size_t>(i)], series.t[static_cast<std::size_t>(j)]);
    std::swap(series.x[static_cast<std::size_t>(i)], series.x[static_cast<std::size_t>(j)]);
  }
  return series;
}

// A whole run of the program in process, on the series written as text with
// nine significant digits, which the reader gives back exactly.
struct ProgramRun {
  int status = -1;
  std::string console;
  std::string report;
};

ProgramRun run_program_on(const GeneratedSeries& series, const fs::path& folder) {
  {
    // The stream lives in a block of its own so that it is closed, and its last bytes are written,
    // before the program opens the file.
    std::ofstream file(folder / "s.dat", std::ios::binary);
    char line[64];
    for (std::size_t i = 0; i < series.t.size(); ++i) {
      std::snprintf(line, sizeof line, "%.9g %.9g\r\n", static_cast<double>(series.t[i]),
                    static_cast<double>(series.x[i]));
      file << line;
    }
  }
  // One object serves every call, so each run starts on what the last one left, and this function
  // must not run on two threads at once.
  static RunData data;
  const InFolder in_folder(folder);
  MemoryInput console_input("s.dat\ns.rep\n");
  MemoryOutput console_output;
  MemoryOutput error_output;
  RunEnvironment environment{console_input, console_output, error_output, {}};
  ProgramRun run;
  run.status = run_sequence(environment, data);
  run.console = console_output.text();
  // A failed run may leave no report; the text is then empty and the removal does nothing.
  // Removing a report that was written keeps it from being met, or taken for the new one, by the
  // next run.
  run.report = file_bytes(folder / "s.rep");
  fs::remove(folder / "s.rep");
  return run;
}

TEST(LibraryApi, GeneratedSeriesGiveTheProgramsReportAndSummary) {
  // The process number in the name keeps test processes running at the same time out of each
  // other's files.
  const fs::path folder = fs::temp_directory_path() / ("kav_api_test." + std::to_string(::getpid()));
  fs::create_directories(folder);
  Workspace workspace;
  Analysis analysis;
  int complete = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    const GeneratedSeries series = generated_series(seed);
    const ProgramRun run = run_program_on(series, folder);
    try {
      analyse(series.t, series.x, workspace, analysis);
    } catch (const Error& error) {
      EXPECT_EQ(run.status, 1) << "seed " << seed;
      EXPECT_TRUE(ends_with(run.console, "\r\n" + error.block())) << "seed " << seed;
      continue;
    }
    // The library has completed at this point, so the program must have too; if not, the console
    // text shows why. Workspace and analysis are reused from seed to seed, so anything left over
    // from an earlier series would show as a difference.
    ASSERT_EQ(run.status, 0) << "seed " << seed << "\n" << run.console;
    EXPECT_EQ(report_of(analysis), run.report) << "seed " << seed;
    EXPECT_TRUE(ends_with(run.console, summary_of(analysis) + "** Program KAV executed !! **\r\n"))
        << "seed " << seed;
    ++complete;
  }
  fs::remove_all(folder);
  EXPECT_GE(complete, 30);
}

TEST(LibraryApi, ResultsAreThoseOfTheReport) {
  // The nine pairs of the complete run, as its report prints them.
  const float t[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const float x[] = {16.2f, 8.9f, 4.1f, 1.05f, 0.1f, 0.95f, 4.0f, 9.1f, 15.9f};
  Workspace workspace;
  Analysis analysis;
  analyse(t, x, workspace, analysis);
  EXPECT_EQ(analysis.point_count(), 9);
  EXPECT_EQ(analysis.smoothing_passes(), 3);
  EXPECT_EQ(analysis.level_count(), 7);
  EXPECT_EQ(analysis.restored_y().size(), 14u);
  EXPECT_EQ(analysis.grid_s().size(), 9u);
  // The expected numbers carry the seven digits of the printed report, so they are compared within
  // a few units in the last place and not bit for bit.
  EXPECT_FLOAT_EQ(analysis.optimal().extremum, 5.001171f);
  EXPECT_FLOAT_EQ(analysis.optimal().error, 1.925091e-2f);
  EXPECT_FLOAT_EQ(analysis.optimal().rms, 2.619746e-3f);
  EXPECT_FLOAT_EQ(analysis.symmetric().extremum, 5.009089f);
  EXPECT_FLOAT_EQ(analysis.t_opt(), 0.5023122f);
  EXPECT_FLOAT_EQ(analysis.snr(), 53.75599f);
  EXPECT_FLOAT_EQ(analysis.level_centroid()[3], 5.0f);
  std::ostringstream out;
  out << analysis.optimal().extremum << " +/- " << analysis.optimal().error;
  EXPECT_EQ(out.str(), "5.00117 +/- 0.0192509");  // as the header's example says
}

TEST(LibraryApi, FailuresCarryTheirBlock) {
  struct Case {
    const char* edge;
    std::vector<float> t, x;
    Error::Kind kind;
    int code;
    const char* block;
  };
  // The largest finite float passes as input, but the difference between neighbours of opposite
  // sign is twice as large and overflows single precision.
  const float big = std::numeric_limits<float>::max();
  const Case cases[] = {
      {"too few",
       {1, 2},
       {1, 2},
       Error::Kind::refusal,
       0,
       "? Error: Too few data points: N=2, at least 3 are needed\r\n"},
      {"no level set",
       {1, 2, 3, 4},
       {1, 2, 3, 4},
       Error::Kind::refusal,
       0,
       "? Error: No level set: no interior point of the smoothed signal lies at or below both of its "
       "ends\r\n"},
      {"overflow",
       {0, 1, 2},
       {-big, big, -big},
       Error::Kind::arithmetic,
       2101,
       "? Error: REAL math overflow\r\n  Error Code 2101\r\n"},
  };
  Workspace workspace;
  Analysis analysis;
  for (const Case& c : cases) {
    // Each failure follows a complete analysis, whose results it must clear.
    const float nine_t[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float nine_x[] = {16.2f, 8.9f, 4.1f, 1.05f, 0.1f, 0.95f, 4.0f, 9.1f, 15.9f};
    analyse(nine_t, nine_x, workspace, analysis);
    try {
      analyse(c.t, c.x, workspace, analysis);
      ADD_FAILURE() << c.edge << ": no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.edge;
      EXPECT_EQ(error.code(), c.code) << c.edge;
      EXPECT_EQ(error.status(), 0) << c.edge;
      EXPECT_EQ(error.block(), c.block) << c.edge;
      // The first line of a block is the message with its prefix and line end. What follows, such
      // as the error code line of the overflow, is not part of message().
      EXPECT_EQ("? Error: " + error.message() + "\r\n",
                error.block().substr(0, error.block().find('\n') + 1));
    }
    EXPECT_EQ(analysis.point_count(), 0) << c.edge << ": a failed analysis holds no results";
    EXPECT_EQ(analysis.optimal().extremum, 0.0f) << c.edge;
    EXPECT_TRUE(analysis.level_y1().empty()) << c.edge;
  }

  // Here the folder is missing, which gives code 1033; a missing file in a folder that exists
  // gives 1032 in the next test. The status is 10 as a number and appears in the block in
  // hexadecimal, as 000A.
  try {
    read_series(KAV_SOURCE_DIR "/no such folder/x.dat");
    ADD_FAILURE() << "a missing folder was read";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), Error::Kind::io);
    EXPECT_EQ(error.class_text(), "File not found");
    EXPECT_EQ(error.code(), 1033);
    EXPECT_EQ(error.status(), 10);
    EXPECT_EQ(error.block().substr(error.block().find('\n') + 1),
              "  Error Code 1033, Status  000A\r\nPC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n");
  }
}

TEST(LibraryApi, ReadsPathsOfAnyLength) {
  // Far beyond the 64 characters of a reply: the path is handed to the file
  // system whole, and a failure block cuts only its message line.
  fs::path folder = fs::temp_directory_path() / ("kav_api_long." + std::to_string(::getpid()));
  // Six nested folders with names of 30 characters give more than 180 characters, while each
  // single name stays short enough for common file systems.
  for (int i = 0; i < 6; ++i) folder /= std::string(30, static_cast<char>('a' + i));
  fs::create_directories(folder);
  fs::copy_file(KAV_SOURCE_DIR "/examples/nine_pairs.dat", folder / "nine.dat");
  const Series series = read_series(folder / "nine.dat");
  EXPECT_EQ(series.size(), 9);
  try {
    read_series(folder / "missing.dat");
    ADD_FAILURE() << "a missing file was read";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), 1032);
    EXPECT_EQ(error.message().size(), 78u);  // the message line cut at its limit
    EXPECT_EQ(error.message().rfind("File not found error in file /", 0), 0u);
  }
  // The top folder is named afresh because folder has grown down to the innermost one, and
  // removing that would leave the five above it.
  fs::remove_all(fs::temp_directory_path() / ("kav_api_long." + std::to_string(::getpid())));
}

TEST(LibraryApi, RefusesWhatItCannotAnalyse) {
  Workspace workspace;
  Analysis analysis;
  const std::vector<float> many(513, 1.0f);
  try {
    analyse(many, many, workspace, analysis);
    ADD_FAILURE() << "513 pairs were analysed";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), Error::Kind::refusal);
    EXPECT_EQ(error.message(), "Too many data points: N=513, at most 512 can be analysed");
  }
  const std::vector<float> three = {1, 2, 3};
  const std::vector<float> two = {1, 2};
  // Two kinds of failure are kept apart: a series that cannot be analysed raises Error with a
  // block to print, while arguments that break the call's own terms, such as unequal lengths,
  // raise std::invalid_argument.
  EXPECT_THROW(analyse(three, two, workspace, analysis), std::invalid_argument);
  for (const float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    std::vector<float> x = {3, 0, 3};
    x[1] = bad;
    try {
      analyse(three, x, workspace, analysis);
      ADD_FAILURE() << "a value that is not finite was analysed";
    } catch (const std::invalid_argument& error) {
      // The text names the array and the element, counted from 0.
      EXPECT_STREQ(error.what(), "x[1] is not a finite number");
    }
  }
  std::ostringstream out;
  // No analysis in this test has completed, so there are no results to write, and an empty one is
  // refused rather than printed as zeros.
  EXPECT_THROW(write_report(out, analysis), std::invalid_argument);
}

TEST(LibraryApi, SeriesOfGivenPairs) {
  EXPECT_EQ(Series().size(), 0);
  const std::vector<float> t = {3, 1, 2};
  const std::vector<float> x = {0.5f, 2, 1};
  const Series series(t, x);
  EXPECT_EQ(series.size(), 3);
  // The pairs come back in the order given, here 3, 1, 2: a Series does not sort them by time.
  EXPECT_EQ(std::vector<float>(series.t().begin(), series.t().end()), t);
  EXPECT_EQ(std::vector<float>(series.x().begin(), series.x().end()), x);
  EXPECT_THROW(Series(t, std::vector<float>{1, 2}), std::invalid_argument);
  // One pair over the capacity is refused and, below, exactly the capacity is accepted, so both
  // sides of the limit are held.
  const std::vector<float> many(SERIES_CAPACITY + 1, 1.0f);
  EXPECT_THROW(Series(many, many), std::invalid_argument);
  EXPECT_EQ(Series(std::span<const float>(many).first(SERIES_CAPACITY),
                   std::span<const float>(many).first(SERIES_CAPACITY))
                .size(),
            SERIES_CAPACITY);
}

// The refusal of an object that another thread is using, as the library
// gives it: "workspace in use by another thread", "analysis in use ...".
bool is_in_use_refusal(const Error& error, const std::string& what) {
  const std::string message = what + " in use by another thread";
  return error.message() == message && error.kind() == Error::Kind::refusal &&
         error.block() == "? Error: " + message + "\r\n";
}

TEST(LibraryApi, ThreadsAnalyseAtOnceAsOneAfterTheOther) {
  // Each thread analyses a series of its own, round after round, with its
  // own workspace and analysis; every report must be the serial one.
  constexpr int THREADS = 6;
  constexpr int ROUNDS = 30;
  std::vector<GeneratedSeries> series;
  std::vector<std::string> serial;
  Workspace workspace;
  Analysis analysis;
  // Seeds whose series fails to analyse are passed over until six are found. An exception that
  // leaves a thread function ends the process, so the threads get just the series that have
  // completed once.
  for (std::uint32_t seed = 100; series.size() < THREADS; ++seed) {
    GeneratedSeries candidate = generated_series(seed);
    try {
      analyse(candidate.t, candidate.x, workspace, analysis);
    } catch (const Error&) {
      continue;
    }
    serial.push_back(report_of(analysis));
    series.push_back(std::move(candidate));
  }
  // Each thread writes its own element and the elements are read after the joins, so no lock is
  // needed. The counts are tested on the main thread.
  std::vector<int> mismatches(THREADS, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < THREADS; ++i) {
    threads.emplace_back([&, i] {
      Workspace own_workspace;
      Analysis own_analysis;
      const auto index = static_cast<std::size_t>(i);
      for (int round = 0; round < ROUNDS; ++round) {
        analyse(series[index].t, series[index].x, own_workspace, own_analysis);
        if (report_of(own_analysis) != serial[index]) ++mismatches[index];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < THREADS; ++i) EXPECT_EQ(mismatches[static_cast<std::size_t>(i)], 0) << "thread " << i;
}

TEST(LibraryApi, AWorkspaceSharedByTwoThreadsIsRefusedNotCorrupted) {
  // Two threads analyse in one workspace (each with an analysis of its own)
  // until the sharing has been met; every analysis that ran must give the
  // serial report, every other one the refusal.
  GeneratedSeries series;
  std::string serial;
  {
    Workspace workspace;
    Analysis analysis;
    for (std::uint32_t seed = 200;; ++seed) {
      series = generated_series(seed);
      try {
        analyse(series.t, series.x, workspace, analysis);
        break;
      } catch (const Error&) {
      }
    }
    serial = report_of(analysis);
  }
  constexpr int THREADS = 2;
  constexpr int MOST_ROUNDS = 200000;
  Workspace shared;
  std::atomic<int> refusals{0};
  std::vector<int> mismatches(THREADS, 0);
  std::vector<int> completed(THREADS, 0);
  std::vector<std::string> other_errors(THREADS);
  std::vector<std::thread> threads;
  for (int i = 0; i < THREADS; ++i) {
    threads.emplace_back([&, i] {
      const auto index = static_cast<std::size_t>(i);
      Analysis own;
      for (int round = 0; round < MOST_ROUNDS && (refusals.load() == 0 || completed[index] < 20); ++round) {
        try {
          analyse(series.t, series.x, shared, own);
          ++completed[index];
          if (report_of(own) != serial) ++mismatches[index];
        } catch (const Error& error) {
          if (is_in_use_refusal(error, "workspace")) {
            ++refusals;
          } else {
            other_errors[index] = error.message();
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(refusals.load(), 0);
  for (std::size_t i = 0; i < THREADS; ++i) {
    EXPECT_EQ(mismatches[i], 0) << "thread " << i;
    EXPECT_GE(completed[i], 20) << "thread " << i;
    EXPECT_EQ(other_errors[i], "") << "thread " << i;
  }
  // Once the threads are done, the workspace serves again.
  Analysis after;
  analyse(series.t, series.x, shared, after);
  EXPECT_EQ(report_of(after), serial);
}

TEST(LibraryApi, ThreadsSharingAnAnalysisAreRefusedNotMixed) {
  // Two threads, each with a workspace of its own, analyse two series into
  // one analysis until the sharing has been met. Neither reads it meanwhile
  // (that would be a data race whatever the library did); afterwards it holds
  // one of the two serial reports whole, and it serves again.
  std::vector<GeneratedSeries> series;
  std::vector<std::string> serial;
  {
    Workspace workspace;
    Analysis analysis;
    for (std::uint32_t seed = 300; series.size() < 2; ++seed) {
      GeneratedSeries candidate = generated_series(seed);
      try {
        analyse(candidate.t, candidate.x, workspace, analysis);
      } catch (const Error&) {
        continue;
      }
      serial.push_back(report_of(analysis));
      series.push_back(std::move(candidate));
    }
  }
  ASSERT_NE(serial[0], serial[1]);
  constexpr int THREADS = 2;
  constexpr int MOST_ROUNDS = 200000;
  Analysis shared;
  std::atomic<int> refusals{0};
  std::vector<int> completed(THREADS, 0);
  std::vector<std::string> other_errors(THREADS);
  std::vector<std::thread> threads;
  for (int i = 0; i < THREADS; ++i) {
    threads.emplace_back([&, i] {
      const auto index = static_cast<std::size_t>(i);
      Workspace own;
      for (int round = 0; round < MOST_ROUNDS && (refusals.load() == 0 || completed[index] < 20); ++round) {
        try {
          analyse(series[index].t, series[index].x, own, shared);
          ++completed[index];
        } catch (const Error& error) {
          if (is_in_use_refusal(error, "analysis")) {
            ++refusals;
          } else {
            other_errors[index] = error.message();
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(refusals.load(), 0);
  for (std::size_t i = 0; i < THREADS; ++i) {
    EXPECT_GE(completed[i], 20) << "thread " << i;
    EXPECT_EQ(other_errors[i], "") << "thread " << i;
  }
  const std::string last = report_of(shared);
  EXPECT_TRUE(last == serial[0] || last == serial[1]);
  Workspace after;
  analyse(series[0].t, series[0].x, after, shared);
  EXPECT_EQ(report_of(shared), serial[0]);
}

}  // namespace
}  // namespace kav
