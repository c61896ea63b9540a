// SPDX-License-Identifier: MIT
// Every array and scalar of a run. The run owns one RunData for its whole
// length: the pairs as read, and the engine's workspace and analysis, which
// allocate once when the RunData is made and never while a run proceeds.
#pragma once

#include <cstdint>

#include "common/fixed_array.h"
#include "engine/engine.h"

namespace kav {

struct RunData {
  // The pairs as read; zeros when the run starts.
  PointArray series_t;
  PointArray series_x;
  std::int32_t point_count = 0;  // 0 <= point_count <= MAX_POINTS

  engine::Workspace workspace;
  engine::Analysis analysis;
};

}  // namespace kav
