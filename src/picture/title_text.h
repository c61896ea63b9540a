// SPDX-License-Identifier: MIT
// A title that fits its line: too long a text loses its middle to an
// ellipsis instead of running off the page.
#pragma once

#include <string>
#include <string_view>

namespace kav::picture {

// A generous estimate of the width in pixels of `text` set in bold
// sans-serif of `font_size` pixels: wide letters, capitals and characters
// beyond ASCII count as a full em, narrow ones less.
double estimated_text_width(std::string_view text, double font_size);

// `text` itself when its estimated width is at most `width`; otherwise its
// first third and last two thirds of what fits, joined by "…" (U+2026), so
// that both the start of a path and the file name stay readable. The cuts
// fall between characters as xml_escaped reads them, so the result escapes
// cleanly.
std::string shortened_title(std::string_view text, double width, double font_size);

}  // namespace kav::picture
