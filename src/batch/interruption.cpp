#include "batch/interruption.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "batch/series_analysis.h"
#include "common/descriptor.h"
#include "common/temporary_files.h"

namespace kav::batch {
namespace {

// A report write that does not end in this time (a FIFO nobody reads) does
// not keep an interruption from ending the process.
constexpr std::chrono::milliseconds WRITER_PATIENCE{2000};

sigset_t interruptions() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal_number);
  return set;
}

[[noreturn]] void end_by(int signal_number, bool erase_progress_line) {
  stop_report_writers(WRITER_PATIENCE);
  // A writer that outlasted the wait leaves no temporary file either.
  remove_remembered_temporary_files();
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

void take_interruptions_on_their_own_thread(bool erase_progress_line) {
  const sigset_t set = interruptions();
  // A signal the process was started with ignored (nohup) stays ignored.
  sigset_t taken;
  sigemptyset(&taken);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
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
