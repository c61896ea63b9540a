// SPDX-License-Identifier: MIT
#include "run/program_information.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "common/program_version.h"

namespace kav {

namespace {

// The file numbers 4 and 30 are written out here, so a change of SERIES_FILE_NUMBER or
// REPORT_FILE_NUMBER must be repeated in this text.
constexpr std::string_view USAGE_TEXT =
    "Usage: kav [SERIES-FILE [REPORT-FILE]]\n"
    "       kav --help | -h | --version\n"
    "Estimates where a sampled, noisy signal has its lowest point and how well that\n"
    "position is determined, writes a report file and a summary on the console.\n"
    "\n"
    "kav asks for two file names on standard input:\n"
    "  Give Input Filename:          the series file (pairs t x)\n"
    "  Enter the Output Filename:    the report file\n"
    "A blank reply takes the next name from the command line; when none is left,\n"
    "kav asks with \"UNIT 4? \" (series) or \"UNIT 30? \" (report). Without a terminal:\n"
    "  printf '\\n\\n' | kav data.dat data.rep\n"
    "Names have at most 64 characters. CON or USER, in any case and with any\n"
    "extension (con.dat), is the console: a series typed there ends with / on a\n"
    "line of its own or after the last value (Ctrl-D would end all input, and the\n"
    "next reply fails). ERR, with any extension, sends the report to standard error.\n"
    "\n"
    "The series file holds at most 512 pairs t x; its lines must end with CR LF.\n"
    "kav-import converts a table (CSV, tab- or blank-separated) into a series file;\n"
    "kav-import --check FILE shows where kav would misread a series file.\n"
    "\n"
    "Exit status: 0 after \"** Program KAV executed !! **\", 1 after a failure.\n"
    "See man kav and man kav-import; from a checkout, man -l man/kav.1.\n";

}  // namespace

InformationRequest information_request(int argument_count, const char* const* arguments) {
  // The count includes the program name, so 2 means exactly one argument: "kav --help a.dat" has 3
  // and gives none.
  if (argument_count != 2) return InformationRequest::none;
  const std::string_view option = arguments[1];
  if (option == "--help" || option == "-h") return InformationRequest::help;
  if (option == "--version") return InformationRequest::version;
  return InformationRequest::none;
}

int answer_information_request(InformationRequest request) {
  std::string text;
  if (request == InformationRequest::help) {
    text = USAGE_TEXT;
  } else {
    // Any request but help ends here, so the caller must sort out none beforehand.
    text = "kav ";
    text += PROGRAM_VERSION;
    text += '\n';
  }
  // fwrite may only fill the buffer of stdout; fflush brings out a failed write, such as on a full
  // disk, in time for the status.
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace kav
