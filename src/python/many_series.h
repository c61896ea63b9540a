// SPDX-License-Identifier: MIT
// kav._analyse_many: many series analysed at once on threads of their own,
// the GIL released, each failure a kav.KavError in its series' place.
#pragma once

#include <pybind11/pybind11.h>

namespace kav::python {

void register_many_series(pybind11::module_& module);

}  // namespace kav::python
