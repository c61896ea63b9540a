// SPDX-License-Identifier: MIT
// What a result is worth, on the engine: the warnings of an analysis, the
// hint for a failure and the bootstrap, for the programs and for the public
// face (kav/assessment.h, whose types these are and which states what each
// one gives). Nothing here changes a number of an analysis.
#pragma once

#include <span>
#include <string_view>

#include "engine/engine.h"
#include "kav/assessment.h"

namespace kav::assessment {

// The dip of a found window widened by margin (find_dip_window's step 4,
// before the floor of TRIM_POINTS_MIN): the pairs with t < begin lie on the
// baseline before the dip, those with t > end after it.
struct DipBounds {
  float begin = 0.0f;
  float end = 0.0f;
};
DipBounds dip_bounds(const DipWindow& window, float margin);

// The warnings of a complete analysis (std::invalid_argument otherwise).
Warnings result_warnings(const engine::Analysis& analysis);

// The hint for a failure of the series (t, x) of this kind and message:
// "peak" for a refusal "No level set..." when x negated has a level set; an
// empty code otherwise.
Warning failure_hint(std::span<const float> t, std::span<const float> x, RunFailure::Kind kind,
                     std::string_view message, engine::Workspace& workspace);
Warning failure_hint(std::span<const float> t, std::span<const float> x, const RunFailure& failure,
                     engine::Workspace& workspace);

// Asked by the bootstrap before every STOP_CHECK_REPLICATES-th replicate
// whether to stop early: the Python module looks for a signal (Ctrl-C) there,
// as its bootstrap runs without the GIL.
class StopRequest {
 public:
  virtual bool requested() = 0;

 protected:
  ~StopRequest() = default;
};
inline constexpr int STOP_CHECK_REPLICATES = 64;

// The bootstrap; the series' own failure is thrown as engine::analyse throws
// it. Stopped early, it gives what the replicates tried give, and
// `replicates` says how many were tried.
BootstrapResult bootstrap(std::span<const float> t, std::span<const float> x, const BootstrapOptions& options,
                          engine::Workspace& workspace, StopRequest* stop = nullptr);

}  // namespace kav::assessment
