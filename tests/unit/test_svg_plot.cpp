// SPDX-License-Identifier: MIT
// kav-plot: the picture's elements on the nine-pair example, the axis ticks
// and their labels, XML escaping, the command line, and writing the picture
// whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/memory_streams.h"
#include "engine/engine.h"
#include "picture/axis_ticks.h"
#include "picture/plot_layout.h"
#include "picture/svg_parts.h"
#include "picture/svg_stream.h"
#include "picture/title_text.h"
#include "picture/xml_text.h"
#include "plot/plot_arguments.h"
#include "plot/plot_run.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace kav::plot {
namespace {

// kav-plot's runs, and the library's picture that they draw.
using namespace kav::picture;
namespace fs = std::filesystem;

using support::ScratchFolder;

using support::file_text;
using support::write_text;

// One element of the picture: its tag, attributes and the character data
// that follows its start tag.
struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;

  // A missing attribute or one that does not start with a number throws, which GoogleTest reports
  // as a failure of the running test.
  double number(const std::string& name) const { return std::stod(attributes.at(name)); }
};

// Flattens the document into its start tags in document order; nesting is lost. A letter must
// follow the "<", so end tags, comments and the XML declaration are passed over. Entities are not
// decoded: text and attribute values stay escaped as written, and the tests on escaping rely on
// that.
std::vector<Element> elements_of(const std::string& document) {
  // Group 1 is the tag, group 2 the whole run of attributes, group 3 the text up to the next "<".
  // Attribute values must stand in double quotes. Being static, both expressions are compiled
  // once.
  static const std::regex start_tag(R"re(<([A-Za-z]+)((?:\s+[A-Za-z][\w:-]*="[^"]*")*)\s*/?>([^<]*))re");
  static const std::regex attribute(R"re(([A-Za-z][\w:-]*)="([^"]*)")re");
  std::vector<Element> elements;
  // A default-constructed iterator marks the end of any search, so the inner loop can use the same
  // one.
  for (std::sregex_iterator tag(document.begin(), document.end(), start_tag), end; tag != end; ++tag) {
    Element element{(*tag)[1], {}, (*tag)[3]};
    // A named copy is needed, since the attribute iterator keeps pointing into the string it
    // searches and a temporary would be gone after the loop's first clause.
    const std::string attributes = (*tag)[2];
    for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a) {
      element.attributes[(*a)[1]] = (*a)[2];
    }
    elements.push_back(element);
  }
  return elements;
}

// Matches the whole attribute value, not one word of it: a group with class "points dense" is not
// found under "points", nor under "point". The copies keep document order, which the tests use to
// tell the overview's elements from the zoom's.
std::vector<Element> of_class(const std::vector<Element>& elements, const std::string& css_class) {
  std::vector<Element> found;
  for (const Element& element : elements) {
    const auto c = element.attributes.find("class");
    if (c != element.attributes.end() && c->second == css_class) found.push_back(element);
  }
  return found;
}

// The result refers into the vector passed in, so that vector must outlive it; a temporary list
// would leave it dangling. An absent id throws instead of returning an empty element.
const Element& with_id(const std::vector<Element>& elements, const std::string& id) {
  for (const Element& element : elements) {
    const auto i = element.attributes.find("id");
    if (i != element.attributes.end() && i->second == id) return element;
  }
  throw std::runtime_error("no element with id " + id);
}

// Coordinates are written with two decimals.
constexpr double COORDINATE_TOLERANCE = 0.006;

// ---------------------------------------------------------------------------
// The picture of the nine-pair example, drawn once by the whole run.

class SvgPlotNinePairs : public ::testing::Test {
 protected:
  // Runs once before the first test of the fixture; the tests then only read what it stored.
  // Assertions are left to them: the status and the console text are kept here and checked in the
  // first test.
  static void SetUpTestSuite() {
    scratch_ = new ScratchFolder;
    MemoryOutput console_bytes;
    ConsoleOutput console(console_bytes);
    status_ = plot_series(KAV_SOURCE_DIR "/examples/nine_pairs.dat", *scratch_ / "nine.svg", console,
                          workspace_, analysis_);
    console_text_ = console_bytes.text();
    elements_ = elements_of(file_text(*scratch_ / "nine.svg"));
    // Must follow plot_series, which fills analysis_. The layout is worked out again from that
    // data, and the tests turn data values into expected pixels with its scales.
    layout_ = plot_layout(data());
  }
  static void TearDownTestSuite() { delete scratch_; }

  // The overview's scales, worked out by hand from the layout rather than
  // taken from the code's own: the pairs run from t = 1 to 9 (the grid, To
  // and To(.5) lie inside) and from x = 0.1 to 16.2 (the smoothed grid, a
  // moving average of them, lies inside). Each range is widened by 5 % of
  // its span on each side: t from 0.6 to 9.4 (8.8 wide) onto PLOT_FRAME's
  // 82 .. 590 (508 pixels), x from -0.705 to 17.005 (17.71 wide) onto
  // 400 .. 48 (352 pixels, upwards). So the first and last pairs stand
  // 508 / 22 = 23.09 pixels inside the frame's sides, the lowest and the
  // highest 352 / 22 = 16 pixels inside its bottom and top.
  static double t_pixel(double t) { return 82.0 + (t - 0.6) * (508.0 / 8.8); }
  static double x_pixel(double x) { return 400.0 - (x + 0.705) * (352.0 / 17.71); }

  // A pointer, so that the folder is made and removed with the suite's set-up and tear-down and
  // not with the program's other static objects.
  static inline ScratchFolder* scratch_ = nullptr;
  static const AnalysisData& data() { return analysis_.data(); }

  static inline engine::Workspace workspace_;
  static inline engine::Analysis analysis_;
  // Starts at a value other than 0, so that a run that never took place cannot pass for a
  // successful one.
  static inline int status_ = -1;
  static inline std::string console_text_;
  static inline std::vector<Element> elements_;
  static inline PlotLayout layout_;
};

TEST_F(SvgPlotNinePairs, IsAnEightHundredBySevenHundredNinetyPictureAnnouncedInOneLine) {
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(console_text_, "Picture written to " + *scratch_ / "nine.svg" + "\r\n");
  // The picture is the only name in the folder, so no intermediate file may stay behind after a
  // successful run.
  EXPECT_EQ(scratch_->names(), std::vector<std::string>{"nine.svg"});
  const Element& svg = elements_.at(0);
  ASSERT_EQ(svg.tag, "svg");
  EXPECT_EQ(svg.attributes.at("width"), "800");
  EXPECT_EQ(svg.attributes.at("height"), "790");
  EXPECT_EQ(svg.attributes.at("viewBox"), "0 0 800 790");
}

TEST_F(SvgPlotNinePairs, OnePointPerPairAtItsPosition) {
  // The pairs of examples/nine_pairs.dat through t_pixel and x_pixel above,
  // worked out: t = 1 gives 82 + 0.4 * 508 / 8.8 = 105.0909, t = 5 the
  // middle 336; x = 16.2 gives 400 - 16.905 * 352 / 17.71 = 64, x = 0.1 384.
  const std::pair<double, double> pixels[] = {
      {105.0909, 64.0000},  {162.8182, 209.0932}, {220.5455, 304.4969},
      {278.2727, 365.1180}, {336.0000, 384.0000}, {393.7273, 367.1056},
      {451.4545, 306.4845}, {509.1818, 205.1180}, {566.9091, 69.9627},
  };
  const std::vector<Element> points = of_class(elements_, "point");
  ASSERT_EQ(points.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(points[i].tag, "circle");
    EXPECT_NEAR(points[i].number("cx"), pixels[i].first, COORDINATE_TOLERANCE) << "pair " << i + 1;
    EXPECT_NEAR(points[i].number("cy"), pixels[i].second, COORDINATE_TOLERANCE) << "pair " << i + 1;
  }
}

TEST_F(SvgPlotNinePairs, SmoothedSignalPassesThroughEveryGridPoint) {
  // The overview's line; the zoom's follows it.
  const std::vector<Element> lines = of_class(elements_, "smoothed");
  ASSERT_EQ(lines.size(), 2u);
  // The attribute is a list of "x,y" pairs parted by white space, so each extraction yields one
  // vertex.
  std::istringstream points(lines[0].attributes.at("points"));
  std::string vertex;
  int i = 0;
  while (points >> vertex) {
    ++i;
    // Stops the test before a surplus vertex would be compared with grid elements beyond the nine
    // in use; the check after the loop catches a line with too few.
    ASSERT_LE(i, 9);
    const std::size_t comma = vertex.find(',');
    EXPECT_NEAR(std::stod(vertex.substr(0, comma)), t_pixel(data().grid_y(i)), COORDINATE_TOLERANCE);
    EXPECT_NEAR(std::stod(vertex.substr(comma + 1)), x_pixel(data().grid_s(i)), COORDINATE_TOLERANCE);
  }
  EXPECT_EQ(i, 9);
}

// Ties each level set to four elements by their place in the document: line k, end marks 2k - 1
// and 2k, and centroid k, counted from 1. Level set 4, for instance, has the marks at vector
// positions 6 and 7.
TEST_F(SvgPlotNinePairs, EachLevelSetIsAHorizontalLineWithItsCentroid) {
  // The report of this series lists seven level sets; the fourth, (5, 5),
  // has no width and is drawn eight pixels long about its abscissa.
  const std::vector<Element> lines = of_class(elements_, "level-set");
  const std::vector<Element> ends = of_class(elements_, "level-set-end");
  std::vector<Element> centroids = of_class(elements_, "centroid");
  ASSERT_EQ(data().level_count, 7);
  ASSERT_EQ(lines.size(), 7u);
  ASSERT_EQ(ends.size(), 14u);
  ASSERT_EQ(centroids.size(), 14u);  // the overview's, then the zoom's
  // Drops the zoom's seven, which follow the overview's, so that index k - 1 means the same level
  // set in all the lists.
  centroids.resize(7);
  for (int k = 1; k <= 7; ++k) {
    const Element& line = lines[static_cast<std::size_t>(k - 1)];
    const Element& centroid = centroids[static_cast<std::size_t>(k - 1)];
    const double level = x_pixel(data().level_s(k));
    // Four pixels on either side turn the zero width of the fourth level set into the eight that
    // are drawn.
    const double widen = k == 4 ? 4.0 : 0.0;
    EXPECT_NEAR(line.number("x1"), t_pixel(data().level_y1(k)) - widen, COORDINATE_TOLERANCE)
        << "level set " << k;
    EXPECT_NEAR(line.number("x2"), t_pixel(data().level_y2(k)) + widen, COORDINATE_TOLERANCE)
        << "level set " << k;
    for (const Element& end :
         {ends[static_cast<std::size_t>(2 * k - 2)], ends[static_cast<std::size_t>(2 * k - 1)]}) {
      // Each end mark reaches three pixels above and three below its level; the next check centres
      // it there.
      EXPECT_NEAR(end.number("y2") - end.number("y1"), 6.0, COORDINATE_TOLERANCE) << "level set " << k;
      EXPECT_NEAR((end.number("y2") + end.number("y1")) / 2.0, level, COORDINATE_TOLERANCE)
          << "level set " << k;
    }
    // The marks are compared with the line as drawn, so on the widened level set they must move
    // outwards with its ends.
    EXPECT_NEAR(ends[static_cast<std::size_t>(2 * k - 2)].number("x1"), line.number("x1"),
                COORDINATE_TOLERANCE);
    EXPECT_NEAR(ends[static_cast<std::size_t>(2 * k - 1)].number("x1"), line.number("x2"),
                COORDINATE_TOLERANCE);
    EXPECT_NEAR(line.number("y1"), level, COORDINATE_TOLERANCE) << "level set " << k;
    EXPECT_NEAR(line.number("y2"), level, COORDINATE_TOLERANCE) << "level set " << k;
    EXPECT_NEAR(centroid.number("cx"), t_pixel(data().level_centroid(k)), COORDINATE_TOLERANCE)
        << "level set " << k;
    EXPECT_NEAR(centroid.number("cy"), level, COORDINATE_TOLERANCE) << "level set " << k;
  }
}

TEST_F(SvgPlotNinePairs, ExtremumLinesAndErrorBandInBothFrames) {
  const double to = data().centroids.extremum_opt;
  const double error = data().centroids.error_opt;
  struct Frame {
    Box box;
    double (*t_pixel)(double);
  };
  // The zoom's window is centred on To and wide enough for the band and
  // most centroids (its width is the layout's choice: the zoom test below).
  const Frame frames[] = {{PLOT_FRAME, &t_pixel},
                          {ZOOM_FRAME, [](double t) { return layout_.zoom_t_scale.to_pixel(t); }}};
  struct VerticalLine {
    const char* css_class;
    double t;
  };
  for (const VerticalLine& expected :
       {VerticalLine{"extremum-opt", to}, VerticalLine{"extremum-sym", data().centroids.extremum_sym}}) {
    const std::vector<Element> lines = of_class(elements_, expected.css_class);
    ASSERT_EQ(lines.size(), 2u) << expected.css_class;
    for (std::size_t f = 0; f < 2; ++f) {
      const Element& line = lines[f];
      EXPECT_NEAR(line.number("x1"), frames[f].t_pixel(expected.t), COORDINATE_TOLERANCE) << f;
      EXPECT_NEAR(line.number("x2"), frames[f].t_pixel(expected.t), COORDINATE_TOLERANCE) << f;
      EXPECT_NEAR(line.number("y1"), frames[f].box.top, COORDINATE_TOLERANCE) << f;
      EXPECT_NEAR(line.number("y2"), frames[f].box.bottom, COORDINATE_TOLERANCE) << f;
    }
  }
  // To = 5.0011710 stands 0.07 pixel right of the overview's middle, and in
  // the middle of the zoom, (82 + 590) / 2.
  EXPECT_NEAR(of_class(elements_, "extremum-opt")[0].number("x1"), 336.0676, COORDINATE_TOLERANCE);
  EXPECT_NEAR(of_class(elements_, "extremum-opt")[1].number("x1"), 336.0, COORDINATE_TOLERANCE);
  const std::vector<Element> bands = of_class(elements_, "error-band");
  ASSERT_EQ(bands.size(), 2u);
  // In the overview the band is under a pixel wide and drawn at its least
  // width; the zoom shows it as it is.
  EXPECT_NEAR(bands[0].number("width"), MIN_BAND_WIDTH, COORDINATE_TOLERANCE);
  EXPECT_NEAR(bands[0].number("x"), t_pixel(to) - MIN_BAND_WIDTH / 2.0, COORDINATE_TOLERANCE);
  const LinearScale& zoom = layout_.zoom_t_scale;
  EXPECT_NEAR(bands[1].number("x"), zoom.to_pixel(to - error), COORDINATE_TOLERANCE);
  EXPECT_NEAR(bands[1].number("width"), zoom.to_pixel(to + error) - zoom.to_pixel(to - error),
              2 * COORDINATE_TOLERANCE);
  const std::vector<Element> edges = of_class(elements_, "band-edge");
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_NEAR(edges[0].number("x1"), zoom.to_pixel(to - error), COORDINATE_TOLERANCE);
  EXPECT_NEAR(edges[1].number("x1"), zoom.to_pixel(to + error), COORDINATE_TOLERANCE);
}

TEST_F(SvgPlotNinePairs, ZoomTellsToToHalfAndTheBandApart) {
  // To and To(.5) lie 0.008 apart, 0.6 pixel in the overview.
  const LinearScale& zoom = layout_.zoom_t_scale;
  const double to_x = zoom.to_pixel(data().centroids.extremum_opt);
  const double to_sym_x = zoom.to_pixel(data().centroids.extremum_sym);
  // Distances in pixels grow with the zoom's scale, so this bound fails if the zoom is made so
  // wide that the two lines run together.
  EXPECT_GT(to_sym_x - to_x, 40.0);
  // The whole band lies inside the zoom, clear of its sides.
  const double error = data().centroids.error_opt;
  const double to = data().centroids.extremum_opt;
  EXPECT_GT(zoom.to_pixel(to - error), ZOOM_FRAME.left + 20.0);
  EXPECT_LT(zoom.to_pixel(to + error), ZOOM_FRAME.right - 20.0);
  // Its levels run from the lowest to the highest level set.
  EXPECT_LT(layout_.zoom_x_scale.domain().low, 2.0370370);
  // Together with the check before it, this requires the level axis to reach strictly past the
  // lowest and the highest level set, so neither is drawn on the frame.
  EXPECT_GT(layout_.zoom_x_scale.domain().high, 10.5981500);
  // The labels stand on the outer sides of their lines: To is the left one.
  const Element& to_label = with_id(elements_, "zoom-label-to");
  const Element& sym_label = with_id(elements_, "zoom-label-to-sym");
  EXPECT_EQ(to_label.text, "To");
  // With the anchor "end" the text finishes at x, and with "start" it begins there. Since x lies
  // to the left of To and to the right of To(.5), neither label runs across its line.
  EXPECT_EQ(to_label.attributes.at("text-anchor"), "end");
  EXPECT_LT(to_label.number("x"), to_x);
  EXPECT_EQ(sym_label.text, "To(.5)");
  EXPECT_EQ(sym_label.attributes.at("text-anchor"), "start");
  EXPECT_GT(sym_label.number("x"), to_sym_x);
  // One centroid at t(*) per level set, whose mean is To.
  const std::vector<Element> optimal = of_class(elements_, "optimal-centroid");
  ASSERT_EQ(optimal.size(), 7u);
  double mean = 0.0;
  // The time scale is linear, so the mean of the pixel positions is the pixel position of the
  // mean. The wider tolerance below leaves room for coordinates rounded to two decimals.
  for (const Element& centroid : optimal) mean += centroid.number("cx") / 7.0;
  EXPECT_NEAR(mean, to_x, 0.05);
  // The overview outlines where the zoom looks.
  const std::vector<Element> regions = of_class(elements_, "zoom-region");
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_NEAR(regions[0].number("width"), 6.0, COORDINATE_TOLERANCE);
}

TEST_F(SvgPlotNinePairs, LegendShowsTheValuesOfTheReport) {
  // As the console summary and the report of this series print them.
  const std::pair<const char*, const char*> expected[] = {
      {"legend-n", "9"},
      {"legend-t-opt", "5.023122E-001"},
      {"legend-to", "5.0011710"},
      {"legend-error", "1.925091E-002"},
      {"legend-to-sym", "5.0090890"},
      {"legend-snr", "53.7559900"},
  };
  // Compared as text, so the number of digits, the trailing zeros and the three-digit exponent
  // count as well as the value.
  for (const auto& [id, value] : expected) EXPECT_EQ(with_id(elements_, id).text, value) << id;
}

TEST_F(SvgPlotNinePairs, TicksAreLabelledWithTheirValues) {
  // The series runs from t = 1 to 9 and from x = 0.1 to 16.2.
  // The zoom's t axis, 5 +/- 0.024, comes after the overview's two axes.
  std::vector<std::string> labels;
  // Labels come in document order: nine of the overview's t axis, nine of its x axis, then ten of
  // the zoom's t axis. Those that remain belong to the zoom's levels and are not compared here.
  for (const Element& label : of_class(elements_, "tick-label")) labels.push_back(label.text);
  // Must be fatal: the ranges below reach 28 labels into the vector, and a shorter one would be
  // read past its end.
  ASSERT_GE(labels.size(), 28u);
  const std::vector<std::string> overview = {"1", "2", "3", "4", "5", "6",  "7",  "8",  "9",
                                             "0", "2", "4", "6", "8", "10", "12", "14", "16"};
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 18), overview);
  const std::vector<std::string> zoom = {"4.98",  "4.985", "4.99",  "4.995", "5",
                                         "5.005", "5.01",  "5.015", "5.02",  "5.025"};
  EXPECT_EQ(std::vector<std::string>(labels.begin() + 18, labels.begin() + 28), zoom);
}

// ---------------------------------------------------------------------------
// Pictures of other series.

struct DrawnSeries {
  std::string series_path;
  // Held by value, so that data() still works after draw_series has returned and its workspace is
  // gone.
  engine::Analysis analysis;
  const AnalysisData& data() const { return analysis.data(); }
  std::string console;
  std::string document;
  std::vector<Element> elements;
};

// Draws a series given as text in a scratch directory.
DrawnSeries draw_series(const std::string& series_text, const std::string& name = "series.dat") {
  ScratchFolder scratch;
  write_text(scratch / name, series_text);
  MemoryOutput console_bytes;
  ConsoleOutput console(console_bytes);
  DrawnSeries drawn;
  drawn.series_path = scratch / name;
  engine::Workspace workspace;
  const int status = plot_series(scratch / name, scratch / "picture.svg", console, workspace, drawn.analysis);
  EXPECT_EQ(status, 0) << console_bytes.text();
  drawn.console = console_bytes.text();
  drawn.document = file_text(scratch / "picture.svg");
  drawn.elements = elements_of(drawn.document);
  return drawn;
}

TEST(SvgPlotPicture, ZeroErrorAndCoincidingExtremaStillShow) {
  // A dip symmetric about t = 3: To = To(.5) = 3, |e(To)| = 0, and the level
  // set at the bottom is the single point (3, 3).
  const DrawnSeries drawn = draw_series("1 4\r\n2 1\r\n3 0\r\n4 1\r\n5 4\r\n");
  // Confirms that the series really produces the two degenerate cases; without them the checks
  // below would prove nothing about zero widths.
  ASSERT_EQ(drawn.data().centroids.error_opt, 0.0f);
  ASSERT_EQ(drawn.data().centroids.extremum_opt, drawn.data().centroids.extremum_sym);
  const std::vector<Element> bands = of_class(drawn.elements, "error-band");
  ASSERT_EQ(bands.size(), 2u);
  for (const Element& band : bands) EXPECT_NEAR(band.number("width"), MIN_BAND_WIDTH, COORDINATE_TOLERANCE);
  // A band without width has no two sides to mark, unlike the nine-pair example, where the zoom
  // shows two edges.
  EXPECT_TRUE(of_class(drawn.elements, "band-edge").empty());
  // Both labels, on either side of the one line.
  const Element& to_label = with_id(drawn.elements, "zoom-label-to");
  const Element& sym_label = with_id(drawn.elements, "zoom-label-to-sym");
  // Both labels belong to the same position, so only opposite anchors keep them from being printed
  // over each other.
  EXPECT_NE(to_label.attributes.at("text-anchor"), sym_label.attributes.at("text-anchor"));
  for (const Element& line : of_class(drawn.elements, "level-set")) {
    EXPECT_GE(line.number("x2") - line.number("x1"), 8.0 - COORDINATE_TOLERANCE);
  }
  // Formatted output spells a not-a-number or an infinity with these letters, so a division by a
  // zero width would show up in the document.
  for (const std::string bad : {"nan", "inf"}) EXPECT_EQ(drawn.document.find(bad), std::string::npos) << bad;
}

TEST(SvgPlotPicture, PointsAreDrawnOverTheSmoothedSignal) {
  const DrawnSeries drawn = draw_series(file_text(KAV_SOURCE_DIR "/examples/noisy_dip_512.dat"));
  // SVG paints elements in document order, later ones on top, so comparing the two offsets in the
  // text settles which covers the other.
  const std::size_t line = drawn.document.find("class=\"smoothed\"");
  const std::size_t points = drawn.document.find("<g class=\"points dense\">");
  ASSERT_NE(line, std::string::npos);
  ASSERT_NE(points, std::string::npos);
  EXPECT_LT(line, points);
  EXPECT_EQ(of_class(drawn.elements, "point").size(), 512u);
  // The zoom draws only the few grid points near To.
  const std::vector<Element> lines = of_class(drawn.elements, "smoothed");
  ASSERT_EQ(lines.size(), 2u);
  // Each vertex holds one comma, so the commas count the vertices: fewer than 100 of them.
  EXPECT_LT(std::count(lines[1].attributes.at("points").begin(), lines[1].attributes.at("points").end(), ','),
            100);
}

TEST(SvgPlotPicture, LongTitleIsShortenedWithAnEllipsis) {
  // Wide letters, within the 96 characters a name may have.
  const std::string name = std::string(30, 'W') + "_" + std::string(30, 'M') + "_end.dat";
  const DrawnSeries drawn = draw_series(file_text(KAV_SOURCE_DIR "/examples/nine_pairs.dat"), name);
  const std::string title = with_id(drawn.elements, "title").text;
  // The start of the path stays, wherever the scratch folder lies.
  const std::size_t cut = title.find("\xE2\x80\xA6");
  ASSERT_NE(cut, std::string::npos) << title;
  EXPECT_GE(cut, std::string("KAV: /").size()) << title;
  EXPECT_EQ(title.substr(0, cut), ("KAV: " + drawn.series_path).substr(0, cut)) << title;
  EXPECT_EQ(title.substr(title.size() - 8), "_end.dat");
  EXPECT_LE(estimated_text_width(title, 15.0), PAGE_WIDTH - 10.0 - PLOT_FRAME.left);
  // The document's own title keeps the whole name.
  EXPECT_NE(drawn.document.find(name + "</title>"), std::string::npos);
}

TEST(SvgPlotPicture, FileNameInTheTitleIsEscaped) {
  ScratchFolder scratch;
  // One name with all five characters that XML markup reserves: ampersand, both angle brackets,
  // and both quotes.
  const std::string series = scratch / "a&b<c>'d\".dat";
  fs::copy_file(KAV_SOURCE_DIR "/examples/nine_pairs.dat", series);
  MemoryOutput console_bytes;
  ConsoleOutput console(console_bytes);
  engine::Workspace workspace;
  engine::Analysis analysis;
  ASSERT_EQ(plot_series(series, scratch / "out.svg", console, workspace, analysis), 0);
  const std::string document = file_text(scratch / "out.svg");
  const std::string escaped = "a&amp;b&lt;c&gt;&apos;d&quot;.dat";
  // The folder operator serves here only to build the expected text; no file of the escaped name
  // is opened. The name appears twice, in the document's own title and in the visible one, and
  // each must be escaped.
  EXPECT_NE(document.find("<title>KAV: " + scratch / escaped + "</title>"), std::string::npos);
  EXPECT_NE(document.find(">KAV: " + scratch / escaped + "</text>"), std::string::npos);
  EXPECT_EQ(document.find("a&b"), std::string::npos);
}

TEST(SvgPlotPicture, AxisNamesAreTheCallersEscaped) {
  ScratchFolder scratch;
  MemoryOutput console_bytes;
  ConsoleOutput console(console_bytes);
  engine::Workspace workspace;
  engine::Analysis analysis;
  // The last argument gives the names of the t and x axes. The second holds an escape character,
  // which XML 1.0 does not allow even as a character reference, so it cannot be escaped and is
  // replaced by U+FFFD.
  ASSERT_EQ(plot_series(KAV_SOURCE_DIR "/examples/nine_pairs.dat", scratch / "out.svg", console, workspace,
                        analysis, {"time [s] <UTC>", "depth & \x1b[31m"}),
            0);
  std::vector<std::string> names;
  for (const Element& name : of_class(elements_of(file_text(scratch / "out.svg")), "axis-name")) {
    names.push_back(name.text);
  }
  // The overview's two axes, then the zoom's time axis under the same name and its levels.
  const std::vector<std::string> expected = {"time [s] &lt;UTC&gt;", "depth &amp; \xEF\xBF\xBD[31m",
                                             "time [s] &lt;UTC&gt;", "level"};
  // The entities are still visible because elements_of does not decode them. The zoom's vertical
  // axis keeps the fixed name "level" and does not take the caller's x name.
  EXPECT_EQ(names, expected);
}

TEST(SvgPlotPicture, FlatSignalIsDrawnInAPaddedRange) {
  // Every value equal: the vertical range has no width of its own.
  ScratchFolder scratch;
  write_text(scratch / "flat.dat", "1 5\r\n2 5\r\n3 5\r\n4 5\r\n");
  MemoryOutput console_bytes;
  ConsoleOutput console(console_bytes);
  engine::Workspace workspace;
  engine::Analysis analysis;
  ASSERT_EQ(plot_series(scratch / "flat.dat", scratch / "flat.svg", console, workspace, analysis), 0)
      << console_bytes.text();
  const std::string document = file_text(scratch / "flat.svg");
  EXPECT_EQ(document.find("nan"), std::string::npos);
  EXPECT_EQ(document.find("inf"), std::string::npos);
  const std::vector<Element> elements = elements_of(document);
  for (const Element& point : of_class(elements, "point")) {
    // Strictly inside the frame: points on its top or bottom side would mean that the equal values
    // had not been given room on both sides.
    EXPECT_GT(point.number("cy"), PLOT_FRAME.top);
    EXPECT_LT(point.number("cy"), PLOT_FRAME.bottom);
  }
  std::vector<std::string> labels;
  for (const Element& label : of_class(elements, "tick-label")) labels.push_back(label.text);
  // The common value itself must be among the ticks, so that the level of the flat line can be
  // read off.
  EXPECT_NE(std::find(labels.begin(), labels.end(), "5"), labels.end());
}

// ---------------------------------------------------------------------------
// Axis ranges, steps and labels.

TEST(SvgPlotAxisRange, WidensBothSidesAndGivesAZeroWidthRangeAWidth) {
  struct Case {
    double low, high, expected_low, expected_high;
  };
  // Three rules show in the rows. A range with a width grows by the given fraction of it on each
  // side: 0 to 10 gains 0.05 * 10 = 0.5. A single value grows by a tenth of its magnitude: 3
  // becomes 2.7 to 3.3. Zero, which has no magnitude, becomes -1 to 1. The row at 1e-30 rules out
  // a fixed smallest width.
  const Case cases[] = {
      {0.0, 10.0, -0.5, 10.5},  {-4.0, -2.0, -4.1, -1.9}, {3.0, 3.0, 2.7, 3.3},
      {-2.0, -2.0, -2.2, -1.8}, {0.0, 0.0, -1.0, 1.0},    {1e-30, 1e-30, 0.9e-30, 1.1e-30},
  };
  for (const Case& c : cases) {
    const AxisRange range = padded_range(c.low, c.high, 0.05);
    EXPECT_DOUBLE_EQ(range.low, c.expected_low) << c.low << " .. " << c.high;
    EXPECT_DOUBLE_EQ(range.high, c.expected_high) << c.low << " .. " << c.high;
  }
}

TEST(SvgPlotAxisTicks, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double span;
    int target;
    int mantissa, exponent;
  };
  // The step is near span / target. For 9.5 and 5 that is 1.9, giving 2 * 10^0; for 0.03 and 6 it
  // is 0.005, giving 5 * 10^-3. A quotient of 7, from 35 and 5, goes up to 10, which is written as
  // mantissa 1 and exponent 1, not as mantissa 10.
  const Case cases[] = {
      {1.0, 5, 2, -1}, {7.0, 7, 1, 0}, {9.5, 5, 2, 0}, {0.03, 6, 5, -3}, {35.0, 5, 1, 1}, {4e-9, 5, 1, -9},
  };
  for (const Case& c : cases) {
    const TickStep step = nice_tick_step(c.span, c.target);
    EXPECT_EQ(step.mantissa, c.mantissa) << c.span;
    EXPECT_EQ(step.exponent, c.exponent) << c.span;
  }
}

TEST(SvgPlotAxisTicks, LabelsAreCompactForEveryMagnitudeAndSign) {
  struct Case {
    AxisRange range;
    int target;
    std::vector<std::string> labels;
  };
  // The last two rows show that the form depends on the axis and not on a value alone: one million
  // is "1000000" beside 999995, which exponent form would lengthen, but "1e6" beside 5e5. Zero is
  // "0" in either form and without a sign, and ticks that fall on the ends of a range are kept, as
  // 0 and 1 in the first row.
  const Case cases[] = {
      {{0.0, 1.0}, 5, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
      {{-0.35, 0.35}, 6, {"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}},
      {{0.9, 4.2}, 7, {"1", "1.5", "2", "2.5", "3", "3.5", "4"}},
      {{-0.0035, 0.0012}, 5, {"-0.003", "-0.002", "-0.001", "0", "0.001"}},
      {{0.9e-9, 5.5e-9}, 5, {"1e-9", "2e-9", "3e-9", "4e-9", "5e-9"}},
      {{-3.6e15, -0.9e15}, 6, {"-3.5e15", "-3e15", "-2.5e15", "-2e15", "-1.5e15", "-1e15"}},
      {{2.85e38, 3.4e38}, 5, {"2.9e38", "3e38", "3.1e38", "3.2e38", "3.3e38", "3.4e38"}},
      // Plain is kept where exponent form is no shorter.
      {{999990.0, 1000010.0}, 4, {"999990", "999995", "1000000", "1000005", "1000010"}},
      {{0.0, 2.5e6}, 5, {"0", "5e5", "1e6", "1.5e6", "2e6", "2.5e6"}},
  };
  for (const Case& c : cases) {
    const TickStep step = nice_tick_step(c.range.span(), c.target);
    // The whole chain from range to step to values to labels is run, so a row also fails when the
    // step or the values change.
    EXPECT_EQ(tick_labels(tick_values(c.range, step), step), c.labels)
        << c.range.low << " .. " << c.range.high;
  }
}

TEST(SvgPlotAxisTicks, ValuesLieInsideTheRange) {
  // Ranges where rounding matters: a narrow one away from zero, a tiny one, and one that is a
  // millionth as wide as its values are large.
  const AxisRange ranges[] = {{0.9, 4.2}, {-7.3, -7.1}, {0.9e-30, 1.1e-30}, {1e6 - 0.5, 1e6 + 0.5}};
  for (const AxisRange& range : ranges) {
    const std::vector<double> values = tick_values(range, nice_tick_step(range.span(), 6));
    EXPECT_GE(values.size(), 3u) << range.low;
    for (const double value : values) {
      // No tolerance: a multiple of the step that rounding pushes just past an end must not be
      // returned.
      EXPECT_GE(value, range.low);
      EXPECT_LE(value, range.high);
    }
  }
}

// ---------------------------------------------------------------------------
// Titles that fit.

TEST(SvgPlotTitle, ShortensInTheMiddleBetweenCharacters) {
  struct Case {
    std::string text;
    double width;
    std::string shortened;
  };
  const std::string ellipsis = "\xE2\x80\xA6";
  // In the first shortened row the head takes two letters, 14 px, and the tail six, 42 px; with
  // the ellipsis that makes 66 of the 70. In the row of eight accented letters, 10 px each, the
  // ellipsis leaves 50 px: one letter for the head and four for the tail, which fills the 60
  // exactly.
  const Case cases[] = {
      {"short.dat", 500.0, "short.dat"},
      {"", 10.0, ""},
      // 0.7 em each at 10 px, 7 px a letter; the ellipsis 10 px leaves 60 px:
      // a head within 20 px, a tail within the rest.
      {"abcdefghijklmnop", 70.0, "ab" + ellipsis + "klmnop"},
      // Characters beyond ASCII are a full em and are never cut apart.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 60.0,
       "\xC3\xA9" + ellipsis + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
      // A byte that is not UTF-8 counts as one character.
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 60.0, "\xFF" + ellipsis + "\xFF\xFF\xFF\xFF"},
  };
  for (const Case& c : cases) {
    const std::string shortened = shortened_title(c.text, c.width, 10.0);
    EXPECT_EQ(shortened, c.shortened) << c.text;
    EXPECT_LE(estimated_text_width(shortened, 10.0), std::max(c.width, estimated_text_width(c.text, 10.0)));
  }
}

// ---------------------------------------------------------------------------
// XML text.

TEST(SvgPlotXmlText, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  struct Case {
    std::string text, escaped;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  // Malformed input is replaced byte by byte, not sequence by sequence: the cut character gives
  // two replacements, the encoded surrogate three. Well-formed characters of two, three and four
  // bytes pass unchanged, while a tab is replaced although it is plain ASCII.
  const Case cases[] = {
      {"plain/name_1.dat", "plain/name_1.dat"},
      {"a&b<c>\"d'e", "a&amp;b&lt;c&gt;&quot;d&apos;e"},
      {"tab\there", "tab" + replacement + "here"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88"},
      {"latin1 \xE9.dat", "latin1 " + replacement + ".dat"},
      {"cut \xE2\x82", "cut " + replacement + replacement},
      {"overlong \xC0\xAF", "overlong " + replacement + replacement},
      {"surrogate \xED\xA0\x80", "surrogate " + replacement + replacement + replacement},
  };
  for (const Case& c : cases) EXPECT_EQ(xml_escaped(c.text), c.escaped) << c.text;
}

// ---------------------------------------------------------------------------
// Formatting.

// The stream's conversions write what printf writes in the C locale (the
// C library, which the tests never move from the C locale, is the reference):
// ties of the exact binary value to even, -0, huge and tiny values, %g's
// switch to exponent form.
TEST(SvgPlotStream, ConversionsWriteWhatPrintfWritesInTheCLocale) {
  const double values[] = {0.0,  -0.0,     105.09,   0.125, 0.375,    2.5,    -2.5,     0.005,
                           1e-7, 123456.5, 999999.5, 1e300, -1.7e308, 5e-324, 0.1 + 0.2};
  char expected[2048];  // room for four huge values in full
  for (const double value : values) {
    MemoryOutput output;
    SvgStream svg(output);
    svg.format("<a x=\"%.2f\" r=\"%.1f\" w=\"%.0f\" g=\"%g\" z=\"%.*f\" %s%%/>", value, value, value, value,
               3, value, "b");
    std::snprintf(expected, sizeof expected, "<a x=\"%.2f\" r=\"%.1f\" w=\"%.0f\" g=\"%g\" z=\"%.*f\" %s%%/>",
                  value, value, value, value, 3, value, "b");
    EXPECT_EQ(output.text(), expected) << value;
  }
}

// A conversion the stream does not write is an error, not markup silently
// left out or misread, and nothing of the element is written.
TEST(SvgPlotStream, ElementThatCannotBeFormattedIsAnError) {
  MemoryOutput output;
  SvgStream svg(output);
  svg.format("<g id=\"%s\">", "a");
  const auto refused = [&svg](auto write) {
    try {
      write(svg);
      ADD_FAILURE() << "no error";
    } catch (const SvgFormatError& error) {
      EXPECT_EQ(error.error_number, EINVAL);
    }
  };
  refused([](SvgStream& s) { s.format("<text x=\"%.2f\">%d</text>", 1.0, 7); });
  refused([](SvgStream& s) { s.format("<text x=\"%.2e\"/>", 1.0); });
  refused([](SvgStream& s) { s.format("<text x=\"%.*f\"/>", SvgStream::MAX_DECIMALS + 1, 1.0); });
  refused([](SvgStream& s) { s.format("<text x=\"%.41f\"/>", 1.0); });
  EXPECT_EQ(output.text(), "<g id=\"a\">");
}

// ---------------------------------------------------------------------------
// The command line.

TEST(SvgPlotArguments, DefaultPictureNameReplacesAFinalExtension) {
  // Only the last dot of the last path component starts an extension, and not when it is that
  // component's first character: "dir.d/run" and ".hidden" are extended, not cut. A series already
  // called "a.svg" gets a second ending, since replacing the first would name the series itself as
  // the picture.
  const std::pair<const char*, const char*> cases[] = {
      {"data.dat", "data.svg"},       {"dir/run.v2.dat", "dir/run.v2.svg"}, {"run", "run.svg"},
      {"dir.d/run", "dir.d/run.svg"}, {".hidden", ".hidden.svg"},           {"a.svg", "a.svg.svg"},
      {"../up/x.txt", "../up/x.svg"},
  };
  for (const auto& [series, picture] : cases) EXPECT_EQ(default_picture_name(series), picture) << series;
}

TEST(SvgPlotArguments, ActionsAndNames) {
  using Action = PlotArguments::Action;
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    std::string series, picture;
  };
  // After "--" every argument is a name, even "--version", and a lone "-" is a name as well. Help
  // is recognised after a name too. No name, a third name or an unknown option is a usage error.
  const Case cases[] = {
      {{"s.dat"}, Action::plot, "s.dat", "s.svg"},
      {{"s.dat", "p.svg"}, Action::plot, "s.dat", "p.svg"},
      {{"--", "-s.dat"}, Action::plot, "-s.dat", "-s.svg"},
      {{"-"}, Action::plot, "-", "-.svg"},
      {{"-h"}, Action::help, "", ""},
      {{"s.dat", "--help"}, Action::help, "", ""},
      {{"--version"}, Action::version, "", ""},
      {{"--", "--version"}, Action::plot, "--version", "--version.svg"},
      {{}, Action::usage_error, "", ""},
      {{"a", "b", "c"}, Action::usage_error, "", ""},
      {{"-x", "s.dat"}, Action::usage_error, "", ""},
  };
  for (const Case& c : cases) {
    const PlotArguments parsed = parse_plot_arguments(c.arguments);
    EXPECT_EQ(parsed.action, c.action) << c.arguments.size() << " arguments";
    // The names are compared only when a picture is to be drawn; the empty strings of the other
    // rows are fillers and say nothing about what the parser leaves there.
    if (c.action == Action::plot) {
      EXPECT_EQ(parsed.series, c.series);
      EXPECT_EQ(parsed.picture, c.picture);
    }
  }
}

TEST(SvgPlotArguments, UsageErrorsSayWhatIsWrong) {
  const std::pair<std::vector<std::string_view>, const char*> cases[] = {
      {{}, "no series named"},
      {{"a", "b", "c"}, "too many names: SERIES and OUT.svg at most"},
      {{"-x", "s.dat"}, "unknown option '-x'"},
      {{"s.dat", "--x-label"}, "option '--x-label' needs a value"},
      {{"--version=2", "s.dat"}, "option '--version' takes no value, not '2'"},
  };
  for (const auto& [arguments, message] : cases) {
    const PlotArguments parsed = parse_plot_arguments(arguments);
    EXPECT_EQ(parsed.action, PlotArguments::Action::usage_error) << message;
    EXPECT_EQ(parsed.usage_message, message);
  }
}

TEST(SvgPlotArguments, AxisLabelsTakeTheirText) {
  struct Case {
    std::vector<std::string_view> arguments;
    bool plots;
    std::string t_label, x_label, series;
  };
  const Case cases[] = {
      {{"s.dat"}, true, "t", "x", "s.dat"},
      {{"--t-label", "t [s]", "--x-label", "-depth", "s.dat"}, true, "t [s]", "-depth", "s.dat"},
      {{"s.dat", "--x-label=x=1", "--t-label="}, true, "", "x=1", "s.dat"},
      {{"--x-label", "--", "s.dat"}, true, "t", "--", "s.dat"},
      {{"--", "--t-label", "s.dat"}, true, "t", "x", "--t-label"},
      {{"s.dat", "--t-label"}, false, "", "", ""},
      {{"--t-labels", "s.dat"}, false, "", "", ""},
      {{"--x-label", "--help", "s.dat"}, true, "t", "--help", "s.dat"},
  };
  for (const Case& c : cases) {
    const PlotArguments parsed = parse_plot_arguments(c.arguments);
    ASSERT_EQ(parsed.action == PlotArguments::Action::plot, c.plots) << c.arguments.size() << " arguments";
    if (!c.plots) continue;
    EXPECT_EQ(parsed.t_label, c.t_label);
    EXPECT_EQ(parsed.x_label, c.x_label);
    EXPECT_EQ(parsed.series, c.series);
  }
}

}  // namespace
}  // namespace kav::plot
