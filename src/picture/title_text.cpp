// SPDX-License-Identifier: MIT
#include "picture/title_text.h"

#include <vector>

#include "picture/xml_text.h"

namespace kav::picture {
namespace {

constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";

// Widths in ems, a little above those of a bold sans-serif face.
// Control characters show as U+FFFD, a full em.
double character_width(std::string_view character) {
  const char c = character[0];
  const auto one_of = [c](std::string_view set) { return set.find(c) != std::string_view::npos; };
  if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) return 1.0;
  if (one_of("iIjl.,:;'!|")) return 0.38;
  if (one_of("frt()[]/ -")) return 0.5;
  if (one_of("mwMW@%")) return 1.05;
  if (c >= 'A' && c <= 'Z') return 0.8;
  return 0.7;
}

}  // namespace

double estimated_text_width(std::string_view text, double font_size) {
  double ems = 0.0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = character_length(text.substr(i));
    ems += character_width(text.substr(i, length));
    i += length;
  }
  return ems * font_size;
}

std::string shortened_title(std::string_view text, double width, double font_size) {
  if (estimated_text_width(text, font_size) <= width) return std::string(text);
  // Where each character starts, and the width up to it.
  std::vector<std::size_t> starts;
  std::vector<double> widths;
  double sum = 0.0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = character_length(text.substr(i));
    starts.push_back(i);
    widths.push_back(sum);
    sum += character_width(text.substr(i, length)) * font_size;
    i += length;
  }
  starts.push_back(text.size());
  widths.push_back(sum);

  const double room = width - estimated_text_width(ELLIPSIS, font_size);
  // The longest head within a third of the room ...
  std::size_t head = 0;
  while (head + 1 < starts.size() && widths[head + 1] <= room / 3.0) ++head;
  // ... and the longest tail within what the head leaves.
  const double tail_room = room - widths[head];
  std::size_t tail = starts.size() - 1;
  while (tail > head && sum - widths[tail - 1] <= tail_room) --tail;
  std::string shortened(text.substr(0, starts[head]));
  shortened += ELLIPSIS;
  shortened += text.substr(starts[tail]);
  return shortened;
}

}  // namespace kav::picture
