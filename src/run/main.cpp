// kav: estimates where a sampled, noisy signal has its lowest point and how
// well that position is determined. The dialog asks for the series file and
// the report file; see README.md.
#include <unistd.h>

#include <csignal>
#include <string>

#include "common/fd_streams.h"
#include "common/run_failure.h"
#include "run/run_data.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  // The command line serves only as a source of names for blank replies: the
  // arguments joined by single blanks.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }

  // A closed pipe must give a failure status, not kill the run silently.
  std::signal(SIGPIPE, SIG_IGN);

  static kav::RunData data;
  kav::FdInput console_input(STDIN_FILENO, kav::CONSOLE_FILE_LABEL);
  kav::FdOutput console_output(STDOUT_FILENO, kav::CONSOLE_FILE_LABEL, kav::FdOutput::Buffering::unbuffered,
                               false);
  kav::FdOutput error_output(STDERR_FILENO, "ERR", kav::FdOutput::Buffering::buffered, false);
  kav::RunEnvironment environment{console_input, console_output, error_output, command_line};
  return kav::run_sequence(environment, data);
}
