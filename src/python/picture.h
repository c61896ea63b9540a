// SPDX-License-Identifier: MIT
// kav-plot's picture of an analysis, for notebooks (Analysis._repr_svg_) and
// for kav.plot, which draws its panels on the same windows with matplotlib.
#pragma once

#include <pybind11/pybind11.h>

#include "python/analysis_object.h"

namespace kav::python {

void register_picture(pybind11::class_<PyAnalysis>& cls);

}  // namespace kav::python
