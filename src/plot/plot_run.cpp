#include "plot/plot_run.h"

#include <unistd.h>

#include "common/capacity.h"
#include "common/fd_streams.h"
#include "common/shown_name.h"
#include "common/whole_file_output.h"
#include "plot/svg_plot.h"
#include "plot/svg_stream.h"

namespace kav::plot {
namespace {

// The picture, whole or not at all, never in the place of the series.
void write_picture(const std::string& picture, const std::string& series, const FileIdentity& series_file,
                   const AnalysisData& data) {
  static char buffer[OUTPUT_BUFFER_SIZE];
  WholeFile file(buffer);
  file.open(picture, picture, series_file);
  WholeFileOutput output(file);
  try {
    write_svg_plot(output, data, series);
  } catch (const SvgFormatError& error) {
    report_host_error(error.error_number, picture);
  }
  file.commit();
}

// The one line of a run that succeeded: where the picture went.
void announce_picture(ConsoleOutput& console, const std::string& picture) {
  std::string line = "Picture written to ";
  const std::size_t prefix = line.size();
  line.resize(prefix + picture.size() * SHOWN_BYTES_PER_BYTE);
  line.resize(prefix + show_name(picture, line.data() + prefix, line.size() - prefix));
  console.write_message_line(line);
}

}  // namespace

int plot_series(const std::string& series, const std::string& picture, ConsoleOutput& console,
                engine::Workspace& workspace, engine::Analysis& analysis) {
  try {
    PointArray series_t;
    PointArray series_x;
    FileIdentity identity;
    const std::size_t count =
        static_cast<std::size_t>(engine::read_series_file(series.c_str(), series_t, series_x, identity));
    engine::analyse({series_t.data(), count}, {series_x.data(), count}, workspace, analysis);
    write_picture(picture, series, identity, analysis.data());
    announce_picture(console, picture);
    return 0;
  } catch (const RunFailure& failure) {
    FdOutput error_output(STDERR_FILENO, "ERR", FdOutput::Buffering::unbuffered, false);
    return end_run_with_block(console, failure, error_output, "kav-plot");
  }
}

}  // namespace kav::plot
