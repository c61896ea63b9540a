// SPDX-License-Identifier: MIT
// kav: estimates where a sampled, noisy signal has its lowest point and how
// well that position is determined. The dialog asks for the series file and
// the report file; see README.md.
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <new>

#include "common/capacity.h"
#include "common/fd_streams.h"
#include "common/run_failure.h"
#include "run/program_information.h"
#include "run/run_data.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  // kav --help, -h or --version, and nothing else on the command line.
  const kav::InformationRequest request = kav::information_request(argc, argv);
  if (request != kav::InformationRequest::none) return kav::answer_information_request(request);

  // The command line serves only as a source of names for blank replies: the
  // arguments joined by single blanks. The dialog uses it only when it holds
  // at most NAME_BUFFER_LENGTH characters, so no more than one character
  // beyond that is kept, whatever the arguments' size.
  static char command_line[kav::NAME_BUFFER_LENGTH + 1];
  std::size_t length = 0;
  for (int i = 1; i < argc && length < sizeof command_line; ++i) {
    if (i > 1) command_line[length++] = ' ';
    for (const char* c = argv[i]; *c != '\0' && length < sizeof command_line; ++c)
      command_line[length++] = *c;
  }

  // A closed pipe or a file-size limit must end the run with its failure
  // block and status, not kill it silently: the write then fails instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  kav::FdInput console_input(STDIN_FILENO, kav::CONSOLE_FILE_LABEL);
  kav::FdOutput console_output(STDOUT_FILENO, kav::CONSOLE_FILE_LABEL, kav::FdOutput::Buffering::unbuffered,
                               false);
  kav::FdOutput error_output(STDERR_FILENO, "ERR", kav::FdOutput::Buffering::buffered, false);
  kav::RunEnvironment environment{console_input, console_output, error_output, {command_line, length}};
  // The run's data is allocated before the run: when it cannot be, the run
  // ends with its failure block, not with an exception.
  kav::RunData* data = nullptr;
  try {
    static kav::RunData made;
    data = &made;
  } catch (const std::bad_alloc&) {
    return kav::run_without_memory(environment);
  }
  return kav::run_sequence(environment, *data);
}
