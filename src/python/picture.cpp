// SPDX-License-Identifier: MIT
#include "python/picture.h"

#include <string>

namespace py = pybind11;

namespace kav::python {
namespace {

// The name in the picture's title: the one given, else the analysis's
// source (a file as given, a group), else its count of pairs.
std::string title_name(const py::object& self, const py::object& title) {
  py::object name = title;
  // Only None falls through, so an empty title is kept. The none default covers an object without
  // a source attribute.
  if (name.is_none()) name = py::getattr(self, "source", py::none());
  if (name.is_none()) return std::to_string(self.cast<const PyAnalysis&>().analysis.point_count()) + " pairs";
  const py::module_ os = py::module_::import("os");
  // Plain str() would turn b"a.dat" into "b'a.dat'", hence fsdecode. Other sources go through
  // str(): a pair at position 3 of a batch has source 3 and is titled "3".
  if (py::isinstance<py::bytes>(name) || py::isinstance(name, os.attr("PathLike"))) {
    name = os.attr("fsdecode")(name);
  }
  return py::str(name).cast<std::string>();
}

std::string svg_text(const py::object& self, const py::object& title, const std::string& t_label,
                     const std::string& x_label) {
  const std::string name = title_name(self, title);
  engine::MemoryOutput output;
  try {
    // The result's warnings get their lines in the legend, as kav-plot draws them.
    const engine::Analysis& analysis = self.cast<const PyAnalysis&>().analysis;
    const Warnings warnings = warnings_of(self.cast<const PyAnalysis&>());
    engine::write_picture(output, analysis, name, warnings.items(), {t_label, x_label});
  } catch (const engine::SvgFormatError&) {
    throw py::value_error("the picture cannot be formatted");
  }
  return output.text();
}

py::tuple range(const engine::Window& window) {
  return py::make_tuple(window.low, window.high);
}

}  // namespace

void register_picture(py::class_<PyAnalysis>& cls) {
  cls.def("svg", &svg_text, py::arg("title") = py::none(), py::arg("t_label") = "t", py::arg("x_label") = "x",
          "svg(self, title=None, t_label='t', x_label='x')\n--\n\n"
          "kav-plot's picture of the analysis, the same SVG document: the overview (pairs, smoothed\n"
          "signal, level sets, To and To(.5)), the zoom around To and the legend. The title names\n"
          "`title`, else the source of the analysis (its file), else its count of pairs; t_label\n"
          "and x_label name the axes, as kav-plot's --t-label and --x-label do.");
  cls.def(
      "_repr_svg_", [](const py::object& self) { return svg_text(self, py::none(), "t", "x"); },
      "The picture a notebook shows: svg().");
  cls.def(
      "_picture_windows",
      [](const PyAnalysis& self) {
        const engine::PictureWindows picture = engine::picture_windows(self.analysis);
        py::dict windows;
        windows["t"] = range(picture.t);
        windows["x"] = range(picture.x);
        windows["zoom_t"] = range(picture.zoom_t);
        windows["zoom_level"] = range(picture.zoom_level);
        return windows;
      },
      "The data ranges of the picture's panels (low, high): t and x of the overview, t and level\n"
      "of the zoom.");
}

}  // namespace kav::python
