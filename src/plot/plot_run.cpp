#include "plot/plot_run.h"

#include <unistd.h>

#include "common/capacity.h"
#include "common/fd_streams.h"
#include "common/run_failure.h"
#include "common/shown_name.h"
#include "common/whole_file_output.h"
#include "output/failure_block.h"
#include "plot/svg_plot.h"
#include "plot/svg_stream.h"
#include "run/file_access.h"
#include "run/file_names.h"
#include "run/run_sequence.h"
#include "series/read_series.h"

namespace kav::plot {
namespace {

// Closes the series file when it has been read or a failure unwinds.
class ClosingDescriptor {
 public:
  explicit ClosingDescriptor(int fd) : fd_(fd) {}
  ~ClosingDescriptor() { ::close(fd_); }
  ClosingDescriptor(const ClosingDescriptor&) = delete;
  ClosingDescriptor& operator=(const ClosingDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void read_series_file(const std::string& series, RunData& data, FileIdentity& identity) {
  // The name is kept whole for the file system: one too long to keep is
  // refused rather than shortened into another file's name.
  if (series.size() > FileLabel::CAPACITY) report_io_failure(CLASS_FILE_NAME, CODE_FILE_NAME, series);
  ResolvedName name;
  name.target = FileTarget::path;
  name.typed.assign(series);
  name.path.assign(series);
  const ClosingDescriptor file(open_series_file(name, identity));
  FdInput input(file.get(), series);
  data.point_count = read_series(input, LineEnding::crlf, series, data.series_t, data.series_x);
}

// The picture, whole or not at all, never in the place of the series.
void write_picture(const std::string& picture, const std::string& series, const FileIdentity& series_file,
                   const RunData& data) {
  static char buffer[OUTPUT_BUFFER_SIZE];
  WholeFileOutput output(buffer);
  output.open(picture, picture, series_file);
  try {
    write_svg_plot(output, data, series);
  } catch (const SvgFormatError& error) {
    report_host_error(error.error_number, picture);
  }
  output.commit();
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
                RunData& data) {
  data = RunData{};
  try {
    FileIdentity identity;
    read_series_file(series, data, identity);
    run_analysis_stages(data);
    write_picture(picture, series, identity, data);
    announce_picture(console, picture);
    return 0;
  } catch (const RunFailure& failure) {
    try {
      write_failure_block(console, failure);
    } catch (const RunFailure& console_failure) {
      FdOutput error_output(STDERR_FILENO, "ERR", FdOutput::Buffering::unbuffered, false);
      write_console_failure_line(error_output, "kav-plot", console_failure);
    }
    return 1;
  }
}

}  // namespace kav::plot
