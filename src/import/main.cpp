// SPDX-License-Identifier: MIT
// kav-import: turns a text table into a series file that kav reads, or checks
// a series file the way kav reads it. See man/kav-import.1.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/argument_scanner.h"
#include "common/descriptor.h"
#include "common/file_identity.h"
#include "common/program_version.h"
#include "engine/table_import.h"
#include "import/import_arguments.h"

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = kav::arguments::USAGE_ERROR_STATUS;

// Writes by length, so a percent sign in the text is harmless. The result of fwrite is not looked
// at here: finish finds a failed write later through ferror.
void say(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The exit status, once both streams have taken what was said: a message
// that could not be written makes a run that succeeded fail.
int finish(int status) {
  // fflush alone would miss a write that failed earlier, when the buffer filled up; ferror
  // remembers it.
  const bool output_failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (output_failed) {
    const int error = errno;
    std::fprintf(stderr, "kav-import: cannot write standard output: %s\n", std::strerror(error));
  }
  const bool errors_failed = std::fflush(stderr) != 0 || std::ferror(stderr) != 0;
  // Only success is turned into a failure; a status of 1 or 2 is more telling and stays as it is.
  if ((output_failed || errors_failed) && status == EXIT_DONE) return EXIT_REFUSED;
  return status;
}

// The file at `path`, open for reading (not open when it cannot be: errno
// tells why).
kav::Descriptor open_for_reading(const std::string& path) {
  kav::Descriptor file;
  kav::open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC, file);
  return file;
}

// Takes the reason from errno, so call it directly after the failure, before anything else can
// change errno. Returns the exit status, so that callers can return its result.
int cannot(std::string_view what, const std::string& path) {
  say(stderr, "kav-import: cannot " + std::string(what) + " " + kav::import::shown(path) + ": " +
                  std::strerror(errno) + "\n");
  return EXIT_REFUSED;
}

int check(const std::string& series) {
  const kav::Descriptor file = open_for_reading(series);
  if (!file.is_open()) return cannot("open", series);
  const kav::import::CheckResult result = kav::import::check_series(file.get(), series);
  if (result.problem) {
    // A negative line marks a failure to read the file rather than a fault in its text, so the
    // reason comes from errno. convert uses the same convention.
    if (result.problem->line < 0) return cannot("read", series);
    // Goes to standard output, because the verdict on the file is what a check was asked for;
    // convert sends its refusals to standard error.
    say(stdout, kav::import::problem_line(series, *result.problem));
    return EXIT_REFUSED;
  }
  say(stdout, kav::import::shown(series) + ": ok: " + std::to_string(result.pairs) +
                  (result.pairs == 1 ? " pair\n" : " pairs\n"));
  return EXIT_DONE;
}

int convert(const kav::import::ImportArguments& arguments) {
  const kav::Descriptor file = open_for_reading(arguments.table);
  if (!file.is_open()) return cannot("open", arguments.table);
  struct stat table_info {};
  if (::fstat(file.get(), &table_info) != 0) return cannot("read", arguments.table);
  const kav::FileIdentity table_identity = kav::FileIdentity::of(table_info);

  // Never in the place of the table.
  struct stat series_info {};
  if (arguments.series == arguments.table ||
      (::stat(arguments.series.c_str(), &series_info) == 0 && table_identity.is(series_info))) {
    say(stderr, "kav-import: " + kav::import::shown(arguments.series) +
                    " is the table itself: name the series file, as in\n" + "  kav-import " +
                    kav::import::shown(arguments.table) + " SERIES\n");
    return EXIT_REFUSED;
  }

  static kav::import::ImportedSeries imported;
  if (const std::optional<kav::import::ImportProblem> problem =
          kav::import::import_table(file.get(), arguments.options, imported)) {
    if (problem->line < 0) return cannot("read", arguments.table);
    say(stderr, kav::import::problem_line(arguments.table, *problem));
    return EXIT_REFUSED;
  }

  // A series written to standard output keeps it to itself: the line that
  // says so goes to standard error (looked at before the series replaces a
  // file that standard output may be).
  std::FILE* const messages = kav::leads_to_standard_output(arguments.series.c_str()) ? stderr : stdout;
  if (const std::string failure = kav::import::write_series_file(arguments.series, table_identity, imported);
      !failure.empty()) {
    say(stderr, "kav-import: cannot write " + kav::import::shown(arguments.series) + ": " + failure +
                    "; nothing written\n");
    return EXIT_REFUSED;
  }
  say(messages, kav::import::conversion_line(arguments.table, arguments.series, imported));
  std::fflush(messages);
  say(stderr, kav::import::conversion_warnings(arguments.series, imported));
  return EXIT_DONE;
}

}  // namespace

// Memory that cannot be had (a limited address space) ends the run with a
// message and exit status 1; a series being written is left as it was.
int main(int argc, char** argv) try {
  // A closed pipe or a file-size limit must give a message and exit status
  // 1, not kill the process (and leave a temporary file behind).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const kav::import::ImportArguments parsed = kav::import::parse_import_arguments(arguments);
  switch (parsed.action) {
    case kav::import::ImportArguments::Action::help:
      say(stdout, kav::import::USAGE_TEXT);
      return finish(EXIT_DONE);
    case kav::import::ImportArguments::Action::version:
      say(stdout, "kav-import " + std::string(kav::PROGRAM_VERSION) + "\n");
      return finish(EXIT_DONE);
    case kav::import::ImportArguments::Action::usage_error:
      say(stderr, kav::arguments::usage_error_text("kav-import", parsed.usage_message));
      finish(EXIT_USAGE);
      return EXIT_USAGE;
    case kav::import::ImportArguments::Action::check:
      return finish(check(parsed.series));
    case kav::import::ImportArguments::Action::convert:
      break;
  }
  return finish(convert(parsed));
} catch (const std::bad_alloc&) {
  say(stderr, "kav-import: out of memory\n");
  return finish(EXIT_REFUSED);
}
