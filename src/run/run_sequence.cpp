// SPDX-License-Identifier: MIT
#include "run/run_sequence.h"

#include <charconv>
#include <cstring>

#include "common/capacity.h"
#include "common/fd_streams.h"
#include "common/whole_file_output.h"
#include "engine/engine.h"
#include "run/console_reply.h"
#include "run/file_names.h"

namespace kav {
namespace {

constexpr std::string_view SERIES_PROMPT = " Give Input Filename: ";
constexpr std::string_view REPORT_PROMPT = " Enter the Output Filename: ";

// A file-name reply: the whole line, so that a name running past 64
// characters is refused rather than cut into another name.
struct Reply {
  char text[REPLY_LIMIT];
  std::size_t length;
  std::string_view view() const { return {text, length}; }
};

Reply ask_for_file_name(ConsoleOutput& console, ByteInput& input, std::string_view prompt) {
  console.write_prompt(prompt);
  console.before_reply();
  Reply reply;
  reply.length = read_console_line(input, reply.text, sizeof reply.text);
  console.after_reply();
  return reply;
}

void read_series_file(const ResolvedName& name, ByteInput& console_input, RunData& data,
                      FileIdentity& identity) {
  switch (name.target) {
    case FileTarget::console:
      data.point_count =
          engine::read_series(console_input, LineEnding::lf, name.typed.view(), data.series_t, data.series_x);
      return;
    case FileTarget::standard_error:
    case FileTarget::missing_device:
      report_io_failure(CLASS_UNKNOWN_DEVICE, CODE_UNKNOWN_DEVICE, name.typed.view());
    case FileTarget::path: {
      // Closed when the series has been read, or when a failure unwinds.
      const Descriptor file = engine::open_series_file(name.path.c_str(), name.typed.view(), identity);
      FdInput input(file.get(), name.typed.view());
      data.point_count =
          engine::read_series(input, LineEnding::crlf, name.typed.view(), data.series_t, data.series_x);
      return;
    }
  }
}

void write_report_file(const ResolvedName& name, const FileIdentity& series, ConsoleOutput& console,
                       ByteOutput& error_output, const engine::Analysis& report) {
  switch (name.target) {
    case FileTarget::console:
      engine::write_report(console, report);
      return;
    case FileTarget::missing_device:
      report_io_failure(CLASS_UNKNOWN_DEVICE, CODE_UNKNOWN_DEVICE, name.typed.view());
    case FileTarget::standard_error: {
      FileRecords records(error_output);
      engine::write_report(records, report);
      error_output.flush();
      return;
    }
    case FileTarget::path: {
      // The report replaces an existing file whole or not at all: a failure
      // on the way leaves the old one as it was.
      static char buffer[OUTPUT_BUFFER_SIZE];
      WholeFile file(buffer);
      file.open(name.path.view(), name.typed.view(), series);
      WholeFileOutput output(file);
      FileRecords records(output);
      engine::write_report(records, report);
      file.commit();
      return;
    }
  }
}

}  // namespace

int run_sequence(RunEnvironment& environment, RunData& data) {
  data.series_t.fill(0.0f);
  data.series_x.fill(0.0f);
  data.point_count = 0;
  ConsoleOutput console(environment.console_output);
  NameBuffer names(environment.command_line);
  NameDialog dialog{console, environment.console_input, names};
  try {
    write_console_banner(console);

    const Reply series_reply = ask_for_file_name(console, environment.console_input, SERIES_PROMPT);
    const ResolvedName series_name = resolve_file_name(series_reply.view(), SERIES_FILE_NUMBER, dialog);
    FileIdentity series_identity;
    read_series_file(series_name, environment.console_input, data, series_identity);
    engine::refuse_point_count(data.point_count);

    const Reply report_reply = ask_for_file_name(console, environment.console_input, REPORT_PROMPT);

    const std::size_t count = static_cast<std::size_t>(data.point_count);
    engine::analyse({data.series_t.data(), count}, {data.series_x.data(), count}, data.workspace,
                    data.analysis);

    // The report file is created only now: a run that ends during the
    // analysis leaves an existing file of that name as it was.
    const ResolvedName report_name = resolve_file_name(report_reply.view(), REPORT_FILE_NUMBER, dialog);
    write_report_file(report_name, series_identity, console, environment.error_output, data.analysis);

    engine::write_summary(console, data.analysis);
    stop_run(console, CLOSING_MESSAGE);
    return 0;
  } catch (const RunFailure& failure) {
    return end_run_with_block(console, failure, environment.error_output, "kav");
  }
}

int run_without_memory(RunEnvironment& environment) {
  ConsoleOutput console(environment.console_output);
  // Written into a buffer of its own, with no allocation and no locale: the
  // memory has run out, and the digits are the same in every locale.
  constexpr std::string_view BEGINNING = "Out of memory: the run's data needs ";
  constexpr std::string_view ENDING = " KiB";
  static_assert(BEGINNING.size() + 20 + ENDING.size() <= FAILURE_FIELD_CAPACITY);  // 20: any size_t
  char text[FAILURE_FIELD_CAPACITY];
  std::memcpy(text, BEGINNING.data(), BEGINNING.size());
  char* end = std::to_chars(text + BEGINNING.size(), text + sizeof text - ENDING.size(),
                            (sizeof(AnalysisScratch) + sizeof(AnalysisData) + 1023) / 1024)
                  .ptr;
  std::memcpy(end, ENDING.data(), ENDING.size());
  const std::string_view message(text, static_cast<std::size_t>(end + ENDING.size() - text));
  try {
    write_console_banner(console);
  } catch (const RunFailure& failure) {
    return end_run_with_block(console, failure, environment.error_output, "kav");
  }
  return end_run_with_block(console, RunFailure(RunFailure::Kind::refusal, 0, 0, message),
                            environment.error_output, "kav");
}

}  // namespace kav
