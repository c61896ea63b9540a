// SPDX-License-Identifier: MIT
#include "plot/plot_run.h"

#include <unistd.h>

#include <span>

#include "common/capacity.h"
#include "common/fd_streams.h"
#include "common/shown_name.h"
#include "common/whole_file_output.h"
#include "engine/engine.h"

namespace kav::plot {
namespace {

// The picture, whole or not at all, never in the place of the series; with
// `existing` keep, never in the place of any file. Whether it was written.
template <typename Draw>
bool write_picture(const std::string& picture, const FileIdentity& series_file,
                   WholeFile::ExistingFile existing, Draw draw) {
  static char buffer[OUTPUT_BUFFER_SIZE];
  WholeFile file(buffer);
  if (!file.open(picture, picture, series_file, existing)) return false;
  WholeFileOutput output(file);
  try {
    draw(output);
  } catch (const engine::SvgFormatError& error) {
    report_host_error(error.error_number, picture);
  }
  return file.commit();
}

// The one line of a run that succeeded: where the picture went.
void announce_picture(ConsoleOutput& console, const std::string& picture) {
  std::string line = "Picture written to ";
  append_shown_name(picture, line);
  console.write_message_line(line);
}

void draw_failed_series(const std::string& picture, const std::string& series, const FileIdentity& identity,
                        std::span<const float> t, std::span<const float> x, const RunFailure& failure,
                        engine::Workspace& workspace, ConsoleOutput& console,
                        const engine::AxisNames& names) {
  try {
    const Warning hint = engine::failure_hint(t, x, failure, workspace);
    const FailureLine message = engine::failure_message(failure);
    // Only where no file stands: a picture of the failure must not take the
    // place of an earlier one (perhaps of a run that succeeded).
    const bool written =
        write_picture(picture, identity, WholeFile::ExistingFile::keep, [&](ByteOutput& output) {
          engine::write_failure_picture(output, t, x, series, message.view(), hint.sentence, names);
        });
    if (written) announce_picture(console, picture);
  } catch (const RunFailure&) {
    // The run's failure is the analysis': its block is shown. Without a
    // picture, no line says that one was written.
  }
}

}  // namespace

int plot_series(const std::string& series, const std::string& picture, ConsoleOutput& console,
                engine::Workspace& workspace, engine::Analysis& analysis, const engine::AxisNames& names) {
  PointArray series_t;
  PointArray series_x;
  FileIdentity identity;
  std::int32_t point_count = -1;  // not read
  bool analysed = false;
  try {
    point_count = engine::read_series_file(series.c_str(), series_t, series_x, identity);
    const auto count = static_cast<std::size_t>(point_count);
    engine::analyse({series_t.data(), count}, {series_x.data(), count}, workspace, analysis);
    const Warnings warnings = engine::result_warnings(analysis);
    analysed = true;
    write_picture(picture, identity, WholeFile::ExistingFile::replace, [&](ByteOutput& output) {
      engine::write_picture(output, analysis, series, warnings.items(), names);
    });
    announce_picture(console, picture);
    return 0;
  } catch (const RunFailure& failure) {
    FdOutput error_output(STDERR_FILENO, "ERR", FdOutput::Buffering::unbuffered, false);
    const int status = end_run_with_block(console, failure, error_output, "kav-plot");
    // A series that was read but not analysed is still drawn: its pairs, and
    // the failure in the title. The run fails all the same. A failure of the
    // picture itself, or of the console once it was written, draws nothing
    // more: it would take the place of the picture that failed or was made.
    if (point_count >= 0 && !analysed) {
      draw_failed_series(picture, series, identity, {series_t.data(), static_cast<std::size_t>(point_count)},
                         {series_x.data(), static_cast<std::size_t>(point_count)}, failure, workspace,
                         console, names);
    }
    return status;
  }
}

}  // namespace kav::plot
