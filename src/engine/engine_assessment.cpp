// SPDX-License-Identifier: MIT
// The engine's assessment: what a result is worth (src/assessment), on the
// engine's Analysis and Workspace.
#include "engine/engine.h"

namespace kav::engine {

Warnings result_warnings(const Analysis& analysis) {
  return assessment::result_warnings(analysis.data());
}

Warning failure_hint(std::span<const float> t, std::span<const float> x, const RunFailure& failure,
                     Workspace& workspace) {
  return assessment::failure_hint(t, x, failure, workspace.scratch());
}

Warning failure_hint(std::span<const float> t, std::span<const float> x, FailureKind kind,
                     std::string_view message, Workspace& workspace) {
  return assessment::failure_hint(t, x, kind, message, workspace.scratch());
}

BootstrapResult bootstrap(std::span<const float> t, std::span<const float> x, const BootstrapOptions& options,
                          Workspace& workspace, StopRequest* stop) {
  return assessment::bootstrap(t, x, options, workspace.scratch(), stop);
}

}  // namespace kav::engine
