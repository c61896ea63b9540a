#include "plot/plot_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/fd_streams.h"
#include "common/run_failure.h"
#include "output/failure_block.h"
#include "plot/replace_file.h"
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

// The rename would put the picture in the place of the series file.
void refuse_replacing_series(const std::string& picture, const FileIdentity& series) {
  struct stat info;
  if (::stat(picture.c_str(), &info) == 0 && info.st_dev == series.device && info.st_ino == series.inode) {
    report_io_failure(CLASS_PROTECTED_FILE, CODE_ACCESS_REFUSED, picture);
  }
}

}  // namespace

int plot_series(const std::string& series, const std::string& picture, ConsoleOutput& console,
                RunData& data) {
  data = RunData{};
  try {
    FileIdentity identity;
    read_series_file(series, data, identity);
    run_analysis_stages(data);
    refuse_replacing_series(picture, identity);
    replace_file(picture, picture, [&](ByteOutput& output) {
      try {
        write_svg_plot(output, data, series);
      } catch (const SvgFormatError& error) {
        report_host_error(error.error_number, picture);
      }
    });
    return 0;
  } catch (const RunFailure& failure) {
    try {
      write_failure_block(console, failure);
    } catch (const RunFailure&) {
      // The console itself cannot be written: the exit status still tells.
    }
    return 1;
  }
}

}  // namespace kav::plot
