// SPDX-License-Identifier: MIT
// The picture of a long record's dips for programs (kav-dips --picture):
// its data (picture/dips_picture.h says what each part shows) and the
// writer, which holds the floating-point modes the drawing assumes, as every
// engine entry does. An element that cannot be formatted is an
// SvgFormatError (engine.h).
#pragma once

#include "common/byte_stream.h"
#include "picture/dips_picture.h"

namespace kav::engine {

using picture::DipMark;
using picture::DipMarkClass;
using picture::DipsPicture;
using picture::ResidualMark;

void write_dips_picture(ByteOutput& output, const DipsPicture& picture);

}  // namespace kav::engine
