// SPDX-License-Identifier: MIT
#include "batch/interruption.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <mutex>
#include <semaphore>
#include <thread>

#include "batch/series_analysis.h"
#include "common/descriptor.h"
#include "common/temporary_files.h"

namespace kav::batch {
namespace {

// A report write that does not end in this time (a FIFO nobody reads) does
// not keep an interruption from ending the process.
constexpr std::chrono::milliseconds WRITER_PATIENCE{2000};

// The main thread's word that the batch has ended, a signal queued to the
// interruptions' thread: it waits for it with the interruptions, so that it
// takes whichever came first, and a terminating signal before it always wins
// (standard signals are taken before real-time ones; a real-time one queued
// earlier, before this one). Told from the same signal sent by anyone else by
// its value and sender.
const int FINISHED_SIGNAL = SIGRTMAX;
constexpr int FINISHED_VALUE = 0x6b61762d;  // "kav-"
std::binary_semaphore finish_noted(0);
pthread_t interruption_thread;
bool interruption_thread_started = false;

bool is_finished_word(const siginfo_t& info) {
  return info.si_signo == FINISHED_SIGNAL && info.si_code == SI_QUEUE && info.si_pid == ::getpid() &&
         info.si_value.sival_int == FINISHED_VALUE;
}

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
  sigset_t awaited = taken;
  sigaddset(&awaited, FINISHED_SIGNAL);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread thread([taken, awaited, erase_progress_line] {
    for (;;) {
      siginfo_t info{};
      const int signal_number = ::sigwaitinfo(&awaited, &info);
      if (signal_number < 0) continue;
      if (is_finished_word(info)) {
        finish_noted.release();
        return;
      }
      if (sigismember(&taken, signal_number) == 1) end_by(signal_number, erase_progress_line);
    }
  });
  interruption_thread = thread.native_handle();
  interruption_thread_started = true;
  thread.detach();
}

int end_of_batch(int status) {
  if (!interruption_thread_started) return status;
  sigval value{};
  value.sival_int = FINISHED_VALUE;
  if (::pthread_sigqueue(interruption_thread, FINISHED_SIGNAL, value) != 0) return status;
  // Not acquired when a signal came first: its interruption ends the process.
  finish_noted.acquire();
  return status;
}

}  // namespace kav::batch
