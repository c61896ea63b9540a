// SPDX-License-Identifier: MIT
// The banner that opens every run on the console: 21 records of one text
// item each.
#pragma once

#include "output/console_output.h"

namespace kav {

void write_console_banner(ConsoleOutput& console);

}  // namespace kav
