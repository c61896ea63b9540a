#include "common/temporary_files.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace kav {
namespace {

constexpr int INTERRUPTIONS[] = {SIGINT, SIGTERM, SIGHUP};

constexpr int RECORD_COUNT = TEMPORARY_FILE_RECORDS;

enum RecordState : int { FREE, FILLING, ACTIVE };

struct Record {
  std::atomic<int> state{FREE};
  char path[PATH_MAX] = {};
};

Record records[RECORD_COUNT];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the states");

void unlink_active_records() {
  for (Record& record : records) {
    if (record.state.load(std::memory_order_acquire) == ACTIVE) ::unlink(record.path);
  }
}

extern "C" void remove_temporary_files(int signal_number) {
  const int saved_errno = errno;
  unlink_active_records();
  // The signal ends the process as its default action would: it stays
  // blocked until this handler returns, and is then taken with the default.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

void install_handlers() {
  for (const int signal_number : INTERRUPTIONS) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = remove_temporary_files;
    sigemptyset(&action.sa_mask);
    for (const int other : INTERRUPTIONS) sigaddset(&action.sa_mask, other);
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

InterruptionsHeld::InterruptionsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal_number : INTERRUPTIONS) sigaddset(&held, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  // A thread that holds them already (as a program that takes the signals
  // in a thread of its own does) has nothing to restore.
  restore_ = false;
  for (const int signal_number : INTERRUPTIONS) {
    if (sigismember(&previous_, signal_number) != 1) restore_ = true;
  }
}

InterruptionsHeld::~InterruptionsHeld() {
  if (restore_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int remember_temporary_file(const char* path) {
  static std::once_flag installed;
  std::call_once(installed, install_handlers);
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < RECORD_COUNT; ++i) {
    int expected = FREE;
    if (records[i].state.compare_exchange_strong(expected, FILLING, std::memory_order_acq_rel)) {
      std::memcpy(records[i].path, path, length + 1);
      records[i].state.store(ACTIVE, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

void forget_temporary_file(int record) {
  if (record >= 0 && record < RECORD_COUNT) records[record].state.store(FREE, std::memory_order_release);
}

void remove_remembered_temporary_files() {
  unlink_active_records();
}

}  // namespace kav
