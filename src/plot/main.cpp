// SPDX-License-Identifier: MIT
// kav-plot: draws the analysis kav makes of a series file as an SVG picture.
// See man/kav-plot.1.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/argument_scanner.h"
#include "common/fd_streams.h"
#include "common/file_identity.h"
#include "common/program_version.h"
#include "common/run_failure.h"
#include "engine/engine.h"
#include "plot/plot_arguments.h"
#include "plot/plot_run.h"

// Memory that cannot be had (a limited address space) ends the run with a
// message and exit status 1; a picture being written is left as it was.
int main(int argc, char** argv) try {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const kav::plot::PlotArguments parsed = kav::plot::parse_plot_arguments(arguments);
  switch (parsed.action) {
    case kav::plot::PlotArguments::Action::help:
      std::fwrite(kav::plot::USAGE_TEXT.data(), 1, kav::plot::USAGE_TEXT.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case kav::plot::PlotArguments::Action::version:
      std::printf("kav-plot %.*s\n", static_cast<int>(kav::PROGRAM_VERSION.size()),
                  kav::PROGRAM_VERSION.data());
      return std::fflush(stdout) == 0 ? 0 : 1;
    case kav::plot::PlotArguments::Action::usage_error: {
      const std::string text = kav::arguments::usage_error_text("kav-plot", parsed.usage_message);
      std::fwrite(text.data(), 1, text.size(), stderr);
      return kav::arguments::USAGE_ERROR_STATUS;
    }
    case kav::plot::PlotArguments::Action::plot:
      break;
  }

  // A closed pipe or a file-size limit must give a failure status and remove
  // the temporary file, not kill the process silently.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  kav::engine::Workspace workspace;
  kav::engine::Analysis analysis;
  // A picture written to standard output keeps it to itself: the messages go
  // to standard error.
  const int console_fd =
      kav::leads_to_standard_output(parsed.picture.c_str()) ? STDERR_FILENO : STDOUT_FILENO;
  kav::FdOutput console_output(console_fd, kav::CONSOLE_FILE_LABEL, kav::FdOutput::Buffering::unbuffered,
                               false);
  kav::ConsoleOutput console(console_output);
  return kav::plot::plot_series(parsed.series, parsed.picture, console, workspace, analysis,
                                {parsed.t_label, parsed.x_label});
} catch (const std::bad_alloc&) {
  static constexpr std::string_view MESSAGE = "kav-plot: out of memory\n";
  std::fwrite(MESSAGE.data(), 1, MESSAGE.size(), stderr);
  return 1;
}
