// SPDX-License-Identifier: MIT
// What kav says about itself: the usage text and the version. Only a command
// line that is exactly one of the options --help, -h or --version asks for
// them; every other command line is a source of file names as before, so a
// file called --help stays reachable (./--help, or as a typed reply).
#pragma once

namespace kav {

enum class InformationRequest { none, help, version };

InformationRequest information_request(int argument_count, const char* const* arguments);

// Writes the usage text or the version line on standard output. Returns the
// exit status: 0, or 1 when standard output cannot take it.
int answer_information_request(InformationRequest request);

}  // namespace kav
