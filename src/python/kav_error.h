// SPDX-License-Identifier: MIT
// kav.KavError: every failure of the program as a Python exception, with the
// parts and the block that kav shows for it.
#pragma once

#include <pybind11/pybind11.h>

#include <span>

#include "engine/engine.h"
#include "kav/types.h"

namespace kav::python {

// Makes the class kav.KavError in `module` and has every failure that
// leaves a function of the module raised as one.
void register_kav_error(pybind11::module_& module);

// A failure with the hint that failure_hint found for it (an empty code
// where there is none): KavError.warnings. Raised as a KavError.
struct HintedFailure {
  RunFailure failure;
  Warning hint;
};

// An instance of kav.KavError for `failure` and its hint, not raised: what a
// batch puts in the place of a series that failed.
pybind11::object kav_error_object(const RunFailure& failure, const Warning& hint = {});

// The warnings of an analysis or a failure as a list of (code, sentence).
pybind11::list warning_list(std::span<const Warning> warnings);

}  // namespace kav::python
