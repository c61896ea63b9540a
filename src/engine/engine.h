// SPDX-License-Identifier: MIT
// The engine: the one interface through which kav, kav-plot, kav-batch, the
// Python module and the library's public face (include/kav/kav.h) run an
// analysis. It is internal to the build and not installed.
//
//   the series:      read_series_file() reads a file by its path,
//                    open_series_file() opens one and read_series() reads
//                    any byte stream (kav's console and the files it names);
//   the stages:      analyse() runs them in their fixed order (see
//                    analysis/analyse_series.h) in a Workspace, into an
//                    Analysis;
//   the results:     Analysis, its values numbered from 0 (each result
//                    written once, in engine/result_fields.h), and the
//                    analysis data itself for the report, the summary and
//                    the picture;
//   the assessment:  the warnings of an analysis, the hint for a failure,
//                    the bootstrap, the dip window and the trend of a series
//                    (kav/assessment.h states what each one gives);
//   the writers:     write_report() and write_summary(), as kav writes them,
//                    into kav's console records (output/console_output.h)
//                    or a file's (output/record_destination.h);
//   the picture:     write_picture(), kav-plot's SVG document of an
//                    analysis, and picture_windows(), where its panels look;
//   the modes:       every operation that reads, computes or writes numbers
//                    holds the floating-point modes the arithmetic assumes
//                    for its span, on the thread that calls it, and gives
//                    the caller's back (common/floating_point_mode.h);
//   the failures:    every operation that fails throws a RunFailure, a value;
//                    failure_parts() gives what its block shows, part by
//                    part (kind, class, code, message, name, cut),
//                    failure_message() the text after "? Error: " alone, and
//                    the block's writers (output/failure_block.h) show it on
//                    the console or end a run with it.
//
// A program includes this header, the public kav/ headers and common/
// utilities, and nothing else of the library (tests/lint/check_sources.sh).
// The headers below are those whose types and functions this interface
// hands to the programs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "analysis/analysis_data.h"
#include "assessment/assessment.h"
#include "common/byte_stream.h"
#include "common/descriptor.h"
#include "common/file_identity.h"
#include "common/fixed_array.h"
#include "common/memory_streams.h"
#include "common/run_failure.h"
#include "common/stop_request.h"
#include "engine/result_fields.h"
#include "kav/types.h"
#include "output/console_banner.h"
#include "output/console_output.h"
#include "output/failure_block.h"
#include "output/failure_message.h"
#include "output/record_destination.h"
#include "picture/svg_plot.h"
#include "picture/svg_stream.h"
#include "series/series_text_source.h"

namespace kav::engine {

// The names the programs call through the engine.
using kav::failure_message;
using kav::MemoryOutput;
using kav::write_failure_lines;

// The room the stages of an analysis work in. One per thread, reused: it
// allocates when constructed, and never after.
class Workspace {
 public:
  Workspace();
  AnalysisScratch& scratch() { return *scratch_; }

 private:
  std::unique_ptr<AnalysisScratch> scratch_;
};

// The results of one analysis, reused by the next one into it. It allocates
// when constructed, and never after; before its first complete analysis, and after a
// failed one, every count and scalar is 0 and every array empty. Arrays are
// numbered from 0 here (element 1 of the report is [0]).
class Analysis {
 public:
  Analysis();

  // The analysis data as the stages leave it, for the writers and the picture.
  const AnalysisData& data() const { return *data_; }
  AnalysisData& data() { return *data_; }
  bool complete() const { return data_->point_count != 0; }

  // The results: an accessor for each row of KAV_RESULT_ACCESSORS
  // (engine/result_fields.h), point_count() to restored_s().
#define KAV_ACCESSOR(type, name, value) \
  type name() const {                   \
    const AnalysisData& d = *data_;     \
    return value;                       \
  }
  KAV_RESULT_ACCESSORS(KAV_ACCESSOR)
#undef KAV_ACCESSOR

 private:
  std::unique_ptr<AnalysisData> data_;
};

// Reads the series file at `path` (terminated by '\0'): at most MAX_POINTS
// pairs into t and x (numbered from 1), lines ending in CR LF. `identity`
// tells which file was read, which no output of the run may replace. A
// missing file, a missing folder and an unreadable one are told apart (see
// series/open_series_file.h).
std::int32_t read_series_file(const char* path, PointArray& t, PointArray& x, FileIdentity& identity);

// The arrays that one series file after another is read into (kav-batch
// reads every series of a thread into one). Each read starts from the zeros
// a fresh run holds, as kav's single read does: an item that receives a null
// (1,,2 or 3*) keeps the value its destination had, which must not be the
// previous series'. Only the pairs that the previous read may have written
// are cleared: a read that ends writes no pair beyond the one after the
// pairs it counts (a trailing t), a read that fails may have written any.
class SeriesArrays {
 public:
  // Reads the file at `path` (terminated by '\0') as read_series_file()
  // does; returns point_count.
  std::int32_t read_file(const char* path, FileIdentity& identity);

  const PointArray& t() const { return t_; }
  const PointArray& x() const { return x_; }

 private:
  PointArray t_;
  PointArray x_;
  std::int32_t written_pairs_ = 0;  // pairs 1..written_pairs_ may hold values other than 0
};

// Opens the existing series file `path` (terminated by '\0') for reading,
// naming it `label` in its failures, and tells which file it is: the opening
// that read_series_file() does, for a program that reads the file itself.
Descriptor open_series_file(const char* path, std::string_view label, FileIdentity& identity);

// Reads a series from any byte stream, naming `file_label` in its failures:
// kav's reading of the console (lines ending in LF) and of the files it has
// opened itself (see series/read_series.h).
std::int32_t read_series(ByteInput& input, LineEnding line_ending, std::string_view file_label, PointArray& t,
                         PointArray& x);

// Refuses a count of pairs that cannot be analysed: fewer than 3, or more
// than MAX_POINTS. analyse() refuses them too; kav refuses them as soon as
// the series is read, before its second question.
void refuse_point_count(std::int32_t point_count);

// Analyses the pairs (t[i], x[i]) in any order into `analysis`: the stages in
// their fixed order. t and x must have the same length and hold finite values
// (std::invalid_argument otherwise, which no reader's series meets); a series
// that is refused and an arithmetic fault are a RunFailure. Nothing of an
// earlier analysis into `analysis` stays.
void analyse(std::span<const float> t, std::span<const float> x, Workspace& workspace, Analysis& analysis);

// The report file of a complete analysis (60 + N + 3 * level sets records).
void write_report(RecordDestination& report, const Analysis& analysis);

// The final results on the console, between the reply to the last question
// and the closing message.
void write_summary(RecordDestination& console, const Analysis& analysis);

// The picture of a complete analysis, one SVG document (see
// picture/svg_plot.h): `series_name` (any bytes) titles it, each of
// `warnings` gets a line in its legend, `names` names its axes. An element that cannot be formatted is an
// SvgFormatError, which the writer of the picture's file reports as that file's failure.
using picture::AxisNames;
using picture::SvgFormatError;
void write_picture(ByteOutput& output, const Analysis& analysis, std::string_view series_name,
                   std::span<const Warning> warnings = {}, const AxisNames& names = {});

// The picture of a series whose analysis failed: its pairs, the failure's
// message in the title and the hint about it (empty: none) below.
void write_failure_picture(ByteOutput& output, std::span<const float> t, std::span<const float> x,
                           std::string_view series_name, std::string_view message, std::string_view hint,
                           const AxisNames& names = {});

// The data ranges the picture's panels show, for a drawing of the same
// panels by other means (the Python module's matplotlib figure).
struct Window {
  double low = 0.0;
  double high = 0.0;
};
struct PictureWindows {
  Window t;           // the overview: time
  Window x;           // the overview: the values
  Window zoom_t;      // the zoom around To: time
  Window zoom_level;  // the zoom: the levels of the level sets
};
PictureWindows picture_windows(const Analysis& analysis);

// What the block of a failure shows, part by part.
struct FailureParts {
  RunFailure::Kind kind = RunFailure::Kind::refusal;
  std::string_view class_text;  // "File not found"...: a file failure's class, empty otherwise
  int code = 0;                 // the Error Code; 0 for a refusal
  int status = 0;               // the failure class shown as the Status; 0 where the block shows none
  FailureLine message;          // the text after "? Error: "
  std::string_view name;        // the file named, as given (a file failure); empty otherwise
  bool name_cut = false;        // the name is the beginning of one refused for its length
};

// The parts of `failure`; the views point into it and the class texts.
FailureParts failure_parts(const RunFailure& failure);

// What a result is worth, beside the result (kav/assessment.h states what
// each one gives); the series' own failures are RunFailures.
Warnings result_warnings(const Analysis& analysis);
Warning failure_hint(std::span<const float> t, std::span<const float> x, const RunFailure& failure,
                     Workspace& workspace);
Warning failure_hint(std::span<const float> t, std::span<const float> x, FailureKind kind,
                     std::string_view message, Workspace& workspace);
// `stop` is asked now and then whether to stop early (then `replicates`
// says how many were tried).
BootstrapResult bootstrap(std::span<const float> t, std::span<const float> x, const BootstrapOptions& options,
                          Workspace& workspace, StopRequest* stop = nullptr);
// The dip and the trend of a series need nothing of the engine's own.
using assessment::detrend;
using assessment::find_dip_window;
using assessment::trim_to_dip;

// The results a person reads (KAV_RESULT_VALUES of engine/result_fields.h),
// in the order of the Python properties.
enum class ResultKind { count, real, array };
struct ResultField {
  const char* name;  // the Python attribute, to_dict's key
  ResultKind kind;
  const char* unit;    // "t", "t^2", or "" for a count or a pure number
  const char* column;  // kav-batch's column; "" for none
  int position;        // its place among the result columns (0: n); -1 for none
  const char* doc;     // the docstring
  int (*count)(const Analysis&);
  float (*real)(const Analysis&);
  std::span<const float> (*array)(const Analysis&);
};

#define KAV_FIELD_READER_count(value) [](const Analysis& a) -> int { return a.value; }, nullptr, nullptr
#define KAV_FIELD_READER_real(value) nullptr, [](const Analysis& a) -> float { return a.value; }, nullptr
#define KAV_FIELD_READER_array(value) \
  nullptr, nullptr, [](const Analysis& a) -> std::span<const float> { return a.value; }
#define KAV_FIELD(name, kind, value, unit, column, position, doc) \
  ResultField{#name, ResultKind::kind, unit, column, position, doc, KAV_FIELD_READER_##kind(value)},
inline constexpr ResultField RESULT_FIELDS[] = {KAV_RESULT_VALUES(KAV_FIELD)};
#undef KAV_FIELD
#undef KAV_FIELD_READER_count
#undef KAV_FIELD_READER_real
#undef KAV_FIELD_READER_array

// kav-batch's result columns, in its order: n, then the reals (t_opt ..
// error_sym), each a field with a column; kav.table has the same.
inline constexpr std::size_t RESULT_COLUMN_COUNT = [] {
  std::size_t count = 0;
  for (const ResultField& field : RESULT_FIELDS) count += field.position >= 0 ? 1 : 0;
  return count;
}();
inline constexpr std::array<ResultField, RESULT_COLUMN_COUNT> RESULT_COLUMNS = [] {
  std::array<ResultField, RESULT_COLUMN_COUNT> columns{};
  for (const ResultField& field : RESULT_FIELDS) {
    if (field.position >= 0) columns[static_cast<std::size_t>(field.position)] = field;
  }
  return columns;
}();
// The real columns after n.
inline constexpr std::size_t REAL_COLUMN_COUNT = RESULT_COLUMN_COUNT - 1;

static_assert(
    [] {
      for (std::size_t i = 0; i < RESULT_COLUMN_COUNT; ++i) {
        const ResultField& column = RESULT_COLUMNS[i];
        if (column.name == nullptr || column.position != static_cast<int>(i)) return false;
        if (column.kind != (i == 0 ? ResultKind::count : ResultKind::real)) return false;
      }
      return true;
    }(),
    "the result columns are numbered 0 .. n-1 without a gap: first the count n, then reals");

}  // namespace kav::engine
