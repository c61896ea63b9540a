// SPDX-License-Identifier: MIT
// One run of kav-plot: the series read and analysed exactly as kav does, then
// the picture written whole or not at all.
#pragma once

#include <string>

#include "engine/engine.h"

namespace kav::plot {

// Reads `series`, analyses it into `analysis` and writes the picture to
// `picture`. Returns 0 when the picture is written. Any failure (the series
// cannot be opened or read, it is refused, an arithmetic fault, the picture
// cannot be written or would replace the series) prints kav's failure block
// on `console`, leaves no temporary file behind, keeps a picture that stood
// at `picture` as it was, and returns 1. A series that was read but failed its
// analysis is drawn all the same (its pairs, the failure in the title) where
// no file stands at `picture`.
int plot_series(const std::string& series, const std::string& picture, ConsoleOutput& console,
                engine::Workspace& workspace, engine::Analysis& analysis,
                const engine::AxisNames& names = {});

}  // namespace kav::plot
