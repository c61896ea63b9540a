// SPDX-License-Identifier: MIT
// Many dips in one long record, as programs use it (kav-dips, the Python
// module's kav.find_dips, kav.analyse_dips and kav.fit_period): finding the
// dips and their feet, the window each is analysed in, the two depth
// classes and the period fit. They need nothing of the engine's own and
// live with kav-dips (src/dips, the library kav_dips_finding).
#pragma once

#include "dips/depth_classes.h"
#include "dips/dip_detection.h"
#include "dips/dip_windows.h"
#include "dips/period_fit.h"
