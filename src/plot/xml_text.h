// Text placed inside an XML document.
#pragma once

#include <string>
#include <string_view>

namespace kav::plot {

// The text as XML character data, safe in element content and in quoted
// attribute values: & < > " ' become references, and what XML cannot hold at
// all (control characters, bytes that are not UTF-8) becomes U+FFFD.
std::string xml_escaped(std::string_view text);

}  // namespace kav::plot
