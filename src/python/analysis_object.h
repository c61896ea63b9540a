// SPDX-License-Identifier: MIT
// kav.Analysis: one analysis as Python sees it, with the series it was made
// from, so that a pickle can carry the series and analyse it again.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <vector>

#include "engine/engine.h"
#include "python/time_offset.h"

namespace kav::python {

struct PyAnalysis {
  engine::Analysis analysis;
  // The pairs as they were given (or read), before ordering by time: the
  // ordering is no stable sort, so the ordered pairs analysed again could
  // come out in another order where times are shared. times.t is t as
  // analysed (less its offset), with the offset of t, if any.
  PreparedTimes times;
  std::vector<float> input_x;
  // Where the series came from, for kav.table and the picture's title: the
  // path as given, a group's value, a position; empty (None) by default, so
  // that a batch's threads make an analysis without touching Python. Not a
  // dynamic attribute: an instance with a __dict__ would be tracked by the
  // cycle collector, which costs a batch of many results more than its
  // analyses' reading.
  pybind11::object source;
  // The result's warnings where a batch's thread found them already: kav.table
  // of many results then reads them instead of looking at every analysis again.
  std::optional<Warnings> warnings;
};

// The result's warnings: the ones found with the analysis, else found now.
Warnings warnings_of(const PyAnalysis& analysis);

// The workspace of the calling thread: analyses of one thread share it, as
// it holds nothing between them.
engine::Workspace& thread_workspace();

// Analyses (t, x) with the calling thread's workspace, the GIL released. A
// failure is a HintedFailure (python/kav_error.h), raised as a KavError.
void analyse_into(PyAnalysis& result);

// source, to_dict(), == and pickling, over every property of the class but
// source: the results that kav.Analysis shows are the ones compared, copied
// and restored.
void register_analysis_protocols(pybind11::class_<PyAnalysis>& cls);

}  // namespace kav::python
