// SPDX-License-Identifier: MIT
#include "common/floating_point_mode.h"
#include "engine/dips_picture.h"

namespace kav::engine {

void write_dips_picture(ByteOutput& output, const DipsPicture& picture) {
  const FloatingPointMode mode;
  picture::write_dips_picture(output, picture);
}

}  // namespace kav::engine
