// SPDX-License-Identifier: MIT
// The command line of kav-plot: [--t-label TEXT] [--x-label TEXT] SERIES
// [OUT.svg], or -h / --help, or --version.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kav::plot {

inline constexpr std::string_view USAGE_TEXT =
    "Usage: kav-plot [--t-label TEXT] [--x-label TEXT] SERIES [OUT.svg]\n"
    "Analyses the series file SERIES as kav does and draws the analysis as an SVG\n"
    "picture in OUT.svg (default: SERIES with its extension replaced by .svg).\n"
    "  --t-label TEXT  the name of the time axes (default t), e.g. 't [s]'\n"
    "  --x-label TEXT  the name of the value axis (default x), e.g. 'depth [m]'\n"
    "  -h, --help      show this help and exit\n"
    "  --version       show the version and exit\n";

struct PlotArguments {
  enum class Action { plot, help, version, usage_error };
  Action action = Action::usage_error;
  std::string usage_message;  // with usage_error: what is wrong
  std::string series;
  std::string picture;
  std::string t_label = "t";
  std::string x_label = "x";
};

// Read as common/argument_scanner.h reads every companion program's line:
// "-h" or "--help" as an option asks for help, "--version" for the version,
// over any usage error; "--" ends the options. "--t-label" and "--x-label"
// take the next argument as their text (or the text after "=": --x-label=x);
// one without its text is a usage error, as is an unknown option and a
// count other than one or two names.
PlotArguments parse_plot_arguments(const std::vector<std::string_view>& arguments);

// The picture's name when none is given: the series name with a final
// extension of its last component replaced by ".svg" ("data.dat" gives
// "data.svg"), or with ".svg" appended where there is none ("run", ".hidden",
// "dir.d/run") or where replacing would name the series itself ("a.svg" gives
// "a.svg.svg").
std::string default_picture_name(std::string_view series);

}  // namespace kav::plot
