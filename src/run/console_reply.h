// SPDX-License-Identifier: MIT
// Reading one reply line from the console.
#pragma once

#include <cstddef>

#include "common/byte_stream.h"

namespace kav {

// Reads one console line: it ends at LF, and a CR just before the LF is not
// part of it; a last line without LF still counts. Keeps its first `capacity`
// characters in `buffer` and returns the full length of the line. A line of
// REPLY_LIMIT (132) characters or more is the console failure "Data format"
// (1273); the end of input before any character is the console failure
// "Operation" (1298). Both name the console, "USER".
std::size_t read_console_line(ByteInput& input, char* buffer, std::size_t capacity);

}  // namespace kav
