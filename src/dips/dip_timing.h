// SPDX-License-Identifier: MIT
// Each dip of a run timed in its window: the window's series made and
// analysed (or the dip refused, saying why), the depth classes of the dips
// with a window, and, with --period P, the windows the period predicts.
#pragma once

#include <cstddef>
#include <string>

#include "dips/dip_detection.h"
#include "dips/dip_windows.h"
#include "dips/dips_arguments.h"
#include "dips/dips_result.h"
#include "dips/record_source.h"
#include "dips/window_analysis.h"

namespace kav::dips {

// Why a dip whose flank is cut is refused ("refused: its first flank runs
// back to a gap (before t = 3.5): no foot before the dip").
std::string cut_reason(const Record& record, Cut cut, const Segment& segment);

// The report of dip `number` in `folder` (empty: none): the record's name
// without its folder and extension, ".dip", the number and ".rep".
std::string report_path(const std::string& record, const std::string& folder, std::size_t number);

// Times one window into the result's next row; false when the dip was
// refused (with `refusal` as its status) or its analysis failed.
bool time_dip(const Record& record, const DipsOptions& options, WindowAnalyser& analyser,
              const WindowRows& rows, const std::string& refusal, const std::string& report, double depth,
              std::size_t bottom, DipsResult& result);

// The depth classes of the dips that have a window: a refused dip's depth
// is that of a cut dip, which would make a group of its own.
void classify(DipsResult& result);

// --period P: a window at every predicted time within the record (and half
// a period later where the dips `found` hold a shallow class), as wide as the
// median window found of its class (an eighth of the period where none
// was); false when one was refused or failed.
bool predicted_dips(const Record& record, const DipsOptions& options, const Detection& detection,
                    const DipsResult& found, WindowAnalyser& analyser, DipsResult& result);

}  // namespace kav::dips
