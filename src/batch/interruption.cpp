#include "batch/interruption.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

#include "batch/series_analysis.h"
#include "common/descriptor.h"
#include "common/temporary_files.h"

namespace kav::batch {
namespace {

// A report write that does not end in this time (a FIFO nobody reads) does
// not keep an interruption from ending the process.
constexpr std::chrono::milliseconds WRITER_PATIENCE{2000};

std::mutex rows_writer_mutex;
FinishedRowsWriter rows_writer = nullptr;
void* rows_writer_context = nullptr;

[[noreturn]] void end_by(int signal_number, bool erase_progress_line) {
  stop_report_writers(WRITER_PATIENCE);
  // A writer that outlasted the wait leaves no temporary file either.
  remove_remembered_temporary_files();
  {
    const std::lock_guard lock(rows_writer_mutex);
    if (rows_writer != nullptr) rows_writer(rows_writer_context);
  }
  if (erase_progress_line) {
    [[maybe_unused]] const int ignored = write_all_retrying(STDERR_FILENO, "\r\033[K", 4);
  }
  std::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);
}

}  // namespace

void on_interruption_write_rows(FinishedRowsWriter writer, void* context) {
  const std::lock_guard lock(rows_writer_mutex);
  rows_writer = writer;
  rows_writer_context = context;
}

void take_interruptions_on_their_own_thread(bool erase_progress_line) {
  const sigset_t set = terminating_signals();
  // A signal the process was started with ignored (nohup), or that it
  // ignores itself (SIGPIPE, SIGXFSZ), stays ignored.
  sigset_t taken;
  sigemptyset(&taken);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&set, signal_number) != 1) continue;
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&taken, signal_number);
    }
  }
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([taken, erase_progress_line] {
    int signal_number = 0;
    while (::sigwait(&taken, &signal_number) != 0) {
    }
    end_by(signal_number, erase_progress_line);
  }).detach();
}

}  // namespace kav::batch
