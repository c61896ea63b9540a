// What the programs built on the library reach behind its public types: the
// analysis data and the scratch that they wrap, and the Error of a failure.
#pragma once

#include "analysis/analysis_data.h"
#include "common/run_failure.h"
#include "kav/kav.h"

namespace kav {

const AnalysisData& analysis_data(const Analysis& analysis);
AnalysisData& analysis_data(Analysis& analysis);
AnalysisScratch& workspace_scratch(Workspace& workspace);

// The public form of a failure: its parts and its block.
Error error_of(const RunFailure& failure);

}  // namespace kav
