// SPDX-License-Identifier: MIT
// Fuzzes the picture path as kav-plot takes it: a series read from any bytes,
// analysed, and drawn; a series whose analysis fails is drawn as a failure
// picture with its message and hint.
//
// An input is a title and a series file separated by the first '|' (no '|':
// all of it is the series, titled "FUZZ.DAT"); the title is any bytes, as a
// file name may be. A title that starts with '~' has every t scaled by
// 2^-140 once read, so that times of a few subnormal steps, where a float's
// spacing is coarse against its size, come as often as any others. Every
// input must end in one of two ways:
//   the series is read and analysed: its stages leave what they state (the
//     fuzz build checks them), the panels' windows are finite and ordered,
//     every level set runs from y1 to y2 >= y1, and the picture is a document;
//   the read or the analysis fails with a RunFailure: when the series was
//     read, its failure picture is a document.
// A document here is one <svg> element from start to end, its bytes text
// (no control byte but line ends, never a raw '<' of the title, every '&'
// an entity), and no number in it "nan" or "inf".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "common/memory_streams.h"
#include "engine/engine.h"
#include "fuzz_support.h"
#include "picture/xml_text.h"

namespace {

constexpr std::string_view DEFAULT_TITLE = "FUZZ.DAT";
constexpr char TITLE_SEPARATOR = '|';
constexpr char SUBNORMAL_MARK = '~';
constexpr float SUBNORMAL_SCALE = 0x1p-140f;

using kav::fuzz::require;

bool is_entity_at(std::string_view text, std::size_t at) {
  for (const std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#"}) {
    if (text.substr(at, entity.size()) == entity) return true;
  }
  return false;
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the markup of one tag holds "nan" or "inf" as a word of its own:
// a number printed from a value that is not finite.
bool holds_non_finite_number(std::string_view tag) {
  for (const std::string_view word : {"nan", "inf", "NAN", "INF"}) {
    for (std::size_t at = tag.find(word); at != std::string_view::npos; at = tag.find(word, at + 1)) {
      const bool starts_word = at == 0 || !is_letter(tag[at - 1]);
      const bool ends_word = at + word.size() == tag.size() || !is_letter(tag[at + word.size()]);
      if (starts_word && ends_word) return true;
    }
  }
  return false;
}

void require_document(std::string_view svg) {
  require(svg.starts_with("<?xml ") && svg.find("\n<svg ") != std::string_view::npos,
          "the picture opens an <svg> element");
  require(svg.ends_with("</svg>\n"), "the picture ends with its </svg> element");
  for (std::size_t i = 0; i < svg.size(); ++i) {
    const auto c = static_cast<unsigned char>(svg[i]);
    require((c >= 0x20 && c != 0x7f) || c == '\n', "the picture holds no control byte");
    if (c >= 0x80) {
      const std::size_t length = kav::picture::character_length(svg.substr(i));
      require(length > 1, "the picture's bytes are UTF-8");
      i += length - 1;
    }
    if (c == '&') require(is_entity_at(svg, i), "every '&' in the picture begins an entity");
  }
  // Outside tags '>' may stand for itself, but the writer escapes it too:
  // every '<' begins a tag and every '>' ends one.
  for (std::size_t open = svg.find('<'); open != std::string_view::npos; open = svg.find('<', open + 1)) {
    const std::size_t close = svg.find('>', open);
    require(close != std::string_view::npos, "every tag of the picture closes");
    const std::string_view tag = svg.substr(open, close - open + 1);
    require(tag.find('<', 1) == std::string_view::npos, "no '<' of a text stands inside a tag");
    require(!holds_non_finite_number(tag), "no number in the picture is not finite");
  }
  std::size_t opened = 0;
  std::size_t closed = 0;
  for (const char c : svg) {
    opened += c == '<';
    closed += c == '>';
  }
  require(opened == closed, "every '<' and '>' of a text is escaped");
}

void require_window(const kav::engine::Window& window) {
  require(std::isfinite(window.low) && std::isfinite(window.high) && window.low <= window.high,
          "a panel's window is finite and ordered");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kav::engine::Workspace workspace;
  static kav::engine::Analysis analysis;
  static kav::PointArray series_t;
  static kav::PointArray series_x;
  series_t.fill(0.0f);
  series_x.fill(0.0f);

  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view title = DEFAULT_TITLE;
  if (const std::size_t separator = input.find(TITLE_SEPARATOR); separator != std::string_view::npos) {
    title = input.substr(0, separator);
    input.remove_prefix(separator + 1);
  }

  kav::MemoryInput series_file(input);
  std::int32_t point_count = -1;  // not read
  try {
    point_count =
        kav::engine::read_series(series_file, kav::LineEnding::crlf, DEFAULT_TITLE, series_t, series_x);
    const auto count = static_cast<std::size_t>(point_count);
    if (title.starts_with(SUBNORMAL_MARK)) {
      for (std::size_t i = 0; i < count; ++i) series_t.data()[i] *= SUBNORMAL_SCALE;
    }
    kav::engine::analyse({series_t.data(), count}, {series_x.data(), count}, workspace, analysis);
  } catch (const kav::RunFailure& failure) {
    if (point_count < 0) return 0;
    require(!analysis.complete(), "a failed analysis leaves no results");
    const std::span<const float> t(series_t.data(), static_cast<std::size_t>(point_count));
    const std::span<const float> x(series_x.data(), static_cast<std::size_t>(point_count));
    const kav::Warning hint = kav::engine::failure_hint(t, x, failure, workspace);
    const kav::FailureLine message = kav::engine::failure_message(failure);
    kav::MemoryOutput picture;
    kav::engine::write_failure_picture(picture, t, x, title, message.view(), hint.sentence);
    require_document(picture.text());
    return 0;
  }

  require(analysis.complete() && analysis.point_count() == point_count, "a complete analysis has every pair");
  const std::span<const float> y1 = analysis.level_y1();
  const std::span<const float> y2 = analysis.level_y2();
  for (std::size_t k = 0; k < y1.size(); ++k) require(y1[k] <= y2[k], "every level set runs from y1 to y2");
  const kav::engine::PictureWindows windows = kav::engine::picture_windows(analysis);
  for (const kav::engine::Window& window : {windows.t, windows.x, windows.zoom_t, windows.zoom_level})
    require_window(window);
  const kav::Warnings warnings = kav::engine::result_warnings(analysis);
  kav::MemoryOutput picture;
  kav::engine::write_picture(picture, analysis, title, warnings.items());
  require_document(picture.text());
  return 0;
}
