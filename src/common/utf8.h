// SPDX-License-Identifier: MIT
// UTF-8, once for the whole program: the length of a well-formed sequence
// and the encoding of a code point.
//
// A well-formed sequence of two to four bytes is one of the forms of the
// Unicode standard's table of well-formed byte sequences: no overlong form
// ("\xC0\xAF" for "/"), no surrogate ("\xED\xA0\x80", U+D800), nothing beyond
// U+10FFFF ("\xF4\x90\x80\x80"), no sequence cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kav {

// The length (2 to 4) of the well-formed sequence of a character beyond
// ASCII that starts at text[at], or 0 when none does there (an ASCII byte,
// a stray continuation byte, or any of the forms above). at < text.size().
//
//   utf8_sequence_length("\xC3\xA9", 0)          ->  2   (U+00E9)
//   utf8_sequence_length("\xF0\x9F\x98\x80", 0)  ->  4   (U+1F600)
//   utf8_sequence_length("\xE2\x82", 0)          ->  0   (cut short)
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// Appends the UTF-8 bytes of a code point (at most U+10FFFF, not a
// surrogate): one to four bytes.
void append_utf8(std::string& text, std::uint32_t code_point);

}  // namespace kav
