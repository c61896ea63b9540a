// SPDX-License-Identifier: MIT
// File names as they are shown on the console and on standard error: a name
// comes from the user or from a script and may hold bytes that a terminal
// obeys (ESC sequences retitle the window or erase what was printed, a CR
// moves back over the line). Those are shown escaped instead of sent raw:
//   C0 controls and DEL      ^@ ... ^_ and ^?          ("\x1b" shows as "^[")
//   C1 controls              \xHH for every byte: a raw byte 0x80-0x9F that is
//                            not part of a valid UTF-8 character, and the
//                            UTF-8 encodings of U+0080-U+009F ("\xC2\x9B"
//                            shows as "\xC2\x9B", eight characters)
//   bidirectional controls   \xHH for each of their bytes: U+202A-U+202E and
//                            U+2066-U+2069, which would reorder the rest of
//                            the line ("\xE2\x80\xAE" for U+202E)
// Every other byte, valid UTF-8 letters included, is shown as typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kav {

// The most bytes one byte of a name can take when shown.
inline constexpr std::size_t SHOWN_BYTES_PER_BYTE = 4;

// Writes `name` as shown into `out`, at most `capacity` bytes, and returns the
// length written. A character or escape that does not fit whole is left out,
// with everything after it, so a cut never splits one.
std::size_t show_name(std::string_view name, char* out, std::size_t capacity);

// Appends the whole of `name` as shown to `out`.
void append_shown_name(std::string_view name, std::string& out);

}  // namespace kav
