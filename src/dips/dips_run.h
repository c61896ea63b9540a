// SPDX-License-Identifier: MIT
// A run of kav-dips once its options are known: the record read, its dips
// found, each window analysed, the classes, the period fit, the table on
// standard output, the fit's summary on standard error and the picture.
#pragma once

#include <string>
#include <vector>

#include "dips/dips_arguments.h"
#include "dips/dips_result.h"

namespace kav::dips {

// The text of a name on standard error, control bytes shown escaped.
std::string shown(std::string_view name);

// The run; its exit status (0: every dip timed; 1: a dip refused or failed,
// or the record refused).
int run_dips(const DipsOptions& options);

}  // namespace kav::dips
