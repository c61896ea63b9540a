// SPDX-License-Identifier: MIT
// The picture of a record's dips (--picture FILE.svg): the record with each
// dip's window shaded and its To marked, and below it the residuals against
// the cycle number with their error bars, the deep and the shallow class
// told apart. Written whole or not at all, never in the record's place.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "dips/dips_result.h"

namespace kav::dips {

class Record;

// The picture of `record` (named `record_name` in its title) at `path`;
// the failure's text, if the file cannot be written.
std::optional<std::string> write_dips_picture(const std::string& path, const std::string& record_name,
                                              const struct stat& record_info, const Record& record,
                                              const DipsResult& result);

}  // namespace kav::dips
