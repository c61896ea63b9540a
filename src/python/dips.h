// SPDX-License-Identifier: MIT
// kav._find_dips, kav._depth_classes, kav._fit_period, kav._estimate_period
// and kav._cycles: kav-dips' detection, window rule, classes and period fit
// for kav.find_dips, kav.analyse_dips and kav.fit_period (kav/_dips.py).
#pragma once

#include <pybind11/pybind11.h>

namespace kav::python {

void register_dips(pybind11::module_& module);

}  // namespace kav::python
