// SPDX-License-Identifier: MIT
// kav-dips: finds every dip of a long record, times each one as kav times the
// series of its window, and fits the period. See man/kav-dips.1.
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/argument_scanner.h"
#include "common/program_version.h"
#include "dips/dips_arguments.h"
#include "dips/dips_run.h"

namespace {

int print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  return std::fflush(stream) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) try {
  using namespace kav::dips;
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const DipsOptions options = parse_dips_options(arguments);
  switch (options.action) {
    case DipsOptions::Action::help:
      return print(stdout, USAGE_TEXT);
    case DipsOptions::Action::version:
      return print(stdout, "kav-dips " + std::string(kav::PROGRAM_VERSION) + "\n");
    case DipsOptions::Action::usage_error:
      print(stderr,
            "kav-dips: " + shown(options.usage_message) + "\nTry 'kav-dips --help' for more information.\n");
      return 2;
    case DipsOptions::Action::run:
      break;
  }
  return run_dips(options);
} catch (const std::bad_alloc&) {
  std::fputs("kav-dips: out of memory\n", stderr);
  return 1;
}
