// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>
#include <string_view>

#include "output/format_real.h"
#include "picture/svg_parts.h"

namespace kav::picture {
namespace {

constexpr double PADDING = 10.0;
constexpr double KEY_ROW_HEIGHT = 20.0;
constexpr double VALUE_ROW_HEIGHT = 19.0;
constexpr double KEY_WIDTH = 24.0;
// The samples of the key: dots and rings as the overview and the zoom draw
// them, boxes as high as a row's text.
constexpr double KEY_DOT_RADIUS = POINT_RADIUS.regular;
constexpr double KEY_RING_RADIUS = ZOOM_OPTIMAL_CENTROID_RADIUS.regular;
constexpr double KEY_BOX_HEIGHT = 10.0;
// Between a sample and its name.
constexpr double KEY_NAME_GAP = 8.0;
// The baseline of a value row above the row's bottom.
constexpr double VALUE_BASELINE_RISE = 5.0;

// A value as the report prints it, without the blanks that pad its field.
std::string report_text(float value) {
  char field[REAL_FIELD_CAPACITY];
  const int length = format_real(value, field);
  std::string_view text(field, static_cast<std::size_t>(length));
  // A field of blanks alone gives npos here; the minimum turns that into the whole length, so the
  // result is an empty string instead of undefined behaviour.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  // The view points into the local buffer, so the text must be copied before the function returns.
  return std::string(text);
}

// One row of the key: a small sample of a kind of mark, then its name.
enum class Sample { dot, ring, stroke, box, outline };

// Both strings go into the markup unescaped, so a name must already be valid XML text: the
// plus-minus sign is written as a character reference for that reason. The class needs a rule in
// the style sheet of svg_plot.cpp; without one a stroke sample has no colour and does not show.
struct KeyRow {
  Sample sample;
  const char* sample_class;
  const char* name;
};

constexpr KeyRow KEY_ROWS[] = {
    {Sample::dot, "key-point", "series pairs"},
    {Sample::stroke, "key-smoothed", "smoothed signal"},
    {Sample::stroke, "key-level-set", "level sets"},
    {Sample::dot, "key-centroid", "centroids T(.5,k)"},
    {Sample::ring, "key-optimal-centroid", "centroids at t(*)"},
    {Sample::stroke, "key-extremum-opt", "To, optimal"},
    {Sample::box, "key-error-band", "To &#177; |e(To)|"},
    {Sample::stroke, "key-extremum-sym", "To(.5), symmetric"},
    {Sample::outline, "key-zoom-region", "zoomed region"},
};

// `left` is the left edge of the sample column and `middle` the vertical centre of the row. Round
// samples sit at the column's centre, left + 12; strokes and boxes take its full width of 24.
void write_sample(SvgStream& svg, const KeyRow& row, double left, double middle) {
  switch (row.sample) {
    case Sample::dot:
      svg.format("<circle class=\"%s\" cx=\"%.2f\" cy=\"%.2f\" r=\"%g\"/>\n", row.sample_class,
                 left + KEY_WIDTH / 2.0, middle, KEY_DOT_RADIUS);
      return;
    case Sample::ring:
      svg.format("<circle class=\"%s\" cx=\"%.2f\" cy=\"%.2f\" r=\"%g\"/>\n", row.sample_class,
                 left + KEY_WIDTH / 2.0, middle, KEY_RING_RADIUS);
      return;
    case Sample::stroke:
      svg.format("<line class=\"%s\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", row.sample_class,
                 left, middle, left + KEY_WIDTH, middle);
      return;
    // Both kinds have the same geometry, 5 px above and below the middle; only the class makes one
    // a filled band and the other a dashed outline.
    case Sample::box:
    case Sample::outline:
      svg.format("<rect class=\"%s\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%g\"/>\n",
                 row.sample_class, left, middle - KEY_BOX_HEIGHT / 2.0, KEY_WIDTH, KEY_BOX_HEIGHT);
      return;
  }
}

// The value is an owned string because report_text returns a temporary. The id becomes the
// element's id, so it must be unique in the whole document.
struct ValueRow {
  const char* id;
  const char* name;
  std::string value;
};

}  // namespace

void write_legend(SvgStream& svg, const AnalysisData& data, std::span<const Warning> warnings) {
  const CentroidResults& results = data.centroids;
  const ValueRow value_rows[] = {
      {"legend-n", "N", std::to_string(data.point_count)},
      {"legend-t-opt", "t(*)", report_text(results.t_opt)},
      {"legend-to", "To", report_text(results.extremum_opt)},
      {"legend-error", "|e(To)|", report_text(results.error_opt)},
      {"legend-to-sym", "To(.5)", report_text(results.extremum_sym)},
      {"legend-snr", "SNR", report_text(data.snr)},
  };
  const double left = LEGEND_PANEL.left;
  const double right = LEGEND_PANEL.right;
  const double key_height = std::size(KEY_ROWS) * KEY_ROW_HEIGHT;
  // With nine key rows this is 10 + 9 * 20 + 10 = 200 px below the panel's top.
  const double values_top = LEGEND_PANEL.top + PADDING + key_height + PADDING;
  const double warnings_height =
      warnings.empty() ? 0.0 : PADDING + static_cast<double>(warnings.size()) * VALUE_ROW_HEIGHT;
  // Six value rows give 200 + 6 * 19 + 10 = 324 px without warnings. One warning adds 10 + 19,
  // making 353.
  const double height =
      values_top - LEGEND_PANEL.top + std::size(value_rows) * VALUE_ROW_HEIGHT + warnings_height + PADDING;

  svg.raw("<g class=\"legend\">\n");
  svg.format("<rect class=\"legend-box\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n", left,
             LEGEND_PANEL.top, right - left, height);

  double row_middle = LEGEND_PANEL.top + PADDING + KEY_ROW_HEIGHT / 2.0;
  for (const KeyRow& row : KEY_ROWS) {
    write_sample(svg, row, left + PADDING, row_middle);
    svg.format("<text class=\"legend-key\" x=\"%.2f\" y=\"%.2f\">%s</text>\n",
               left + PADDING + KEY_WIDTH + KEY_NAME_GAP, row_middle + SMALL_TEXT_CENTRE_DROP, row.name);
    row_middle += KEY_ROW_HEIGHT;
  }

  // The rule runs through the middle of the padding between the two blocks: the last key row ends
  // at 190, the rule lies at 195 and the values begin at 200, counted from the panel's top.
  svg.format("<line class=\"legend-rule\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n",
             left + PADDING, values_top - PADDING / 2.0, right - PADDING, values_top - PADDING / 2.0);
  double baseline = values_top + VALUE_ROW_HEIGHT - VALUE_BASELINE_RISE;
  for (const ValueRow& row : value_rows) {
    svg.format("<text class=\"legend-name\" x=\"%.2f\" y=\"%.2f\">%s</text>\n", left + PADDING, baseline,
               row.name);
    // Anchoring the end of the text at the right padding lines the values up on their last
    // character, however long they are.
    svg.format("<text class=\"legend-value\" id=\"%s\" x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">%s</text>\n",
               row.id, right - PADDING, baseline, row.value.c_str());
    baseline += VALUE_ROW_HEIGHT;
  }
  if (!warnings.empty()) {
    // The baseline has already moved on to the row after the last value. Going back one row and
    // down by the baseline rise gives the bottom of the last value row, 328 - 19 + 5 = 314 below
    // the panel's top, and half the padding puts the rule at 319.
    const double rule = baseline - VALUE_ROW_HEIGHT + VALUE_BASELINE_RISE + PADDING / 2.0;
    svg.format("<line class=\"legend-rule\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n",
               left + PADDING, rule, right - PADDING, rule);
    baseline += PADDING;
    for (const Warning& warning : warnings) {
      // The title child makes viewers show the full sentence as a tooltip, while the line itself
      // shows just the short code. Both pass through the escaping call, since they are not fixed
      // markup.
      svg.format("<text class=\"legend-warning\" %s x=\"%.2f\" y=\"%.2f\"><title>", FAILURE_TEXT_STYLE,
                 left + PADDING, baseline);
      svg.text(warning.sentence);
      svg.raw("</title>warning: ");
      svg.text(warning.code);
      svg.raw("</text>\n");
      baseline += VALUE_ROW_HEIGHT;
    }
  }
  svg.raw("</g>\n");
}

}  // namespace kav::picture
