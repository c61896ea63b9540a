// SPDX-License-Identifier: MIT
// kav-batch: analyses many series files unattended, as kav analyses each one,
// writes their reports and prints one table of the results. See
// man/kav-batch.1.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/interruption.h"
#include "batch/name_reader.h"
#include "batch/progress_line.h"
#include "common/argument_scanner.h"

namespace {

// The result serves as the exit status: 1 when the text cannot be flushed.
int print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  return std::fflush(stream) == 0 ? 0 : 1;
}

int usage_error(std::string_view message) {
  print(stderr, kav::arguments::usage_error_text("kav-batch", message));
  return kav::arguments::USAGE_ERROR_STATUS;
}

// The batch itself, once the options are known. A failure to start the
// interruptions' thread or to get memory is thrown.
int run(kav::batch::BatchOptions& options) {
  using namespace kav::batch;
  if (!options.reports_directory.empty()) {
    struct stat info;
    if (::stat(options.reports_directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return usage_error("option '--reports' takes a folder that exists, not '" + options.reports_directory +
                         "'");
    }
  }
  if (options.jobs == 0) options.jobs = std::min(available_cores(), MAX_JOBS);

  NameReader names(options.sources);
  if (std::string problem; !names.open_lists(problem)) return usage_error(problem);
  // A batch with reports knows every series before the first report: the
  // lists are read now, once, whatever they are (a pipe cannot be read twice).
  if (std::string problem; options.write_reports && !names.store(problem)) {
    print(stderr, "kav-batch: " + problem + "\n");
    return 1;
  }

  // A closed pipe or a file-size limit must give a failure row or message,
  // not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  const bool show_progress = !options.quiet && ::isatty(STDERR_FILENO) == 1;
  try {
    take_interruptions_on_their_own_thread(show_progress);
  } catch (const std::system_error& failure) {
    print(stderr, "kav-batch: cannot start a thread: " + failure.code().message() + "\n");
    return 1;
  }
  ProgressLine progress(show_progress, show_progress ? names.count_names() : std::nullopt);
  const TableSink table{STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1};
  return run_batch(options, names, table, progress);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kav::batch;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  BatchOptions options = parse_batch_options(arguments);
  switch (options.action) {
    case BatchOptions::Action::help:
      return print(stdout, USAGE_TEXT);
    case BatchOptions::Action::version:
      return print(stdout, "kav-batch " KAV_VERSION "\n");
    case BatchOptions::Action::usage_error:
      return usage_error(options.usage_message);
    case BatchOptions::Action::run:
      break;
  }
  int status = 1;
  try {
    status = run(options);
  } catch (const std::bad_alloc&) {
    // The threads have been joined, the rows so far are in the table.
    print(stderr, "kav-batch: out of memory\n");
  }
  return end_of_batch(status);
}
