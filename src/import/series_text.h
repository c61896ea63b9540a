// SPDX-License-Identifier: MIT
// The pairs of a converted table as kav reads them: "t x" and CR LF, one pair
// to a line, each number's text as the table wrote it (a decimal comma made a
// point).
#pragma once

#include "common/byte_stream.h"
#include "import/imported_series.h"

namespace kav::import {

void write_series_text(ByteOutput& output, const ImportedSeries& series);

}  // namespace kav::import
