// SPDX-License-Identifier: MIT
#include "common/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "common/descriptor.h"

namespace kav {
namespace {

// The signals named in the header, the real-time ones apart.
constexpr int NAMED_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,  SIGPIPE,
                                 SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};

template <typename Visit>
void for_each_terminating_signal(Visit&& visit) {
  for (const int signal_number : NAMED_SIGNALS) visit(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) visit(signal_number);
}

constexpr int RECORD_COUNT = TEMPORARY_FILE_RECORDS;

enum RecordState : int { FREE, FILLING, ACTIVE };

struct Record {
  std::atomic<int> state{FREE};
  int folder_fd = -1;
  char name[TEMPORARY_NAME_CAPACITY] = {};
};

Record records[RECORD_COUNT];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the states");

void unlink_active_records() {
  for (Record& record : records) {
    if (record.state.load(std::memory_order_acquire) == ACTIVE) ::unlinkat(record.folder_fd, record.name, 0);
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

// The set, made once.
const sigset_t& terminating_set() {
  static const sigset_t set = [] {
    sigset_t made;
    sigemptyset(&made);
    for_each_terminating_signal([&](int signal_number) { sigaddset(&made, signal_number); });
    return made;
  }();
  return set;
}

void install_handlers() {
  struct sigaction action {};
  action.sa_handler = remove_temporary_files;
  action.sa_mask = terminating_set();
  for_each_terminating_signal([&](int signal_number) {
    // One call in the common case: the handler goes in, and a signal that
    // the process ignores or handles itself gets its own action back.
    struct sigaction previous {};
    if (::sigaction(signal_number, &action, &previous) != 0) return;
    if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) {
      ::sigaction(signal_number, &previous, nullptr);
    }
  });
}

// The folders already cleaned of stale temporaries by this process.
constexpr int CLEANED_FOLDER_CAPACITY = 64;

struct FolderIdentity {
  dev_t device;
  ino_t inode;
};

std::mutex cleaned_mutex;
FolderIdentity cleaned_folders[CLEANED_FOLDER_CAPACITY];
int cleaned_count = 0;

// Whether the folder is still to be cleaned, marking it as cleaned.
bool take_folder_for_cleaning(const struct stat& folder_info) {
  const std::lock_guard lock(cleaned_mutex);
  for (int i = 0; i < cleaned_count; ++i) {
    if (cleaned_folders[i].device == folder_info.st_dev && cleaned_folders[i].inode == folder_info.st_ino) {
      return false;
    }
  }
  if (cleaned_count == CLEANED_FOLDER_CAPACITY) return false;
  cleaned_folders[cleaned_count++] = {folder_info.st_dev, folder_info.st_ino};
  return true;
}

constexpr std::string_view TEMPORARY_MARK = ".kav-tmp-";
constexpr int SUFFIX_RANDOM_LENGTH = 6;
// The part of the file's name kept in the temporary name, well inside a
// directory entry's 255 bytes.
constexpr std::size_t KEPT_NAME_LENGTH = 200;
static_assert(1 + KEPT_NAME_LENGTH + TEMPORARY_MARK.size() + 20 + 1 + SUFFIX_RANDOM_LENGTH <
                  TEMPORARY_NAME_CAPACITY,
              "a temporary name fits its capacity");

constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool is_letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Six letters or digits for a temporary name. Each thread draws its names
// from a generator seeded once from the kernel's random bytes (a program that
// writes many files asks the kernel once, not per file); the clock is mixed
// into every draw, so that processes forked from one another still differ.
// Nothing depends on the names being unguessable: the file is created
// exclusively and a name taken is tried again.
void random_suffix(char* out) {
  thread_local std::uint64_t state = 0;
  thread_local bool seeded = false;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  if (!seeded) {
    if (::getrandom(&state, sizeof state, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof state)) {
      // No entropy yet: the process and the clock make the seed.
      state = static_cast<std::uint64_t>(::getpid()) << 32 ^ static_cast<std::uint64_t>(now.tv_nsec);
    }
    seeded = true;
  }
  // One step of SplitMix64.
  state += 0x9e3779b97f4a7c15u + static_cast<std::uint64_t>(now.tv_nsec);
  std::uint64_t mixed = state;
  mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9u;
  mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebu;
  mixed ^= mixed >> 31;
  for (int i = 0; i < SUFFIX_RANDOM_LENGTH; ++i) {
    out[i] = LETTERS[mixed % (sizeof LETTERS - 1)];
    mixed /= sizeof LETTERS - 1;
  }
}

// A process that no longer exists: one that exists but belongs to another
// user answers EPERM.
bool process_is_gone(long pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Not written for the stated age: a file last written in the future (a clock
// set back, another machine's clock) is not.
bool is_old(const struct stat& info, const timespec& now) {
  return now.tv_sec - info.st_mtim.tv_sec >= STALE_TEMPORARY_AGE_SECONDS;
}

void remove_if_stale(int folder_fd, const char* entry, const timespec& now) {
  long pid = 0;
  if (!is_temporary_name(entry, pid) || pid == ::getpid() || !process_is_gone(pid)) return;
  struct stat info;
  if (retrying([&] { return ::fstatat(folder_fd, entry, &info, AT_SYMLINK_NOFOLLOW); }) != 0) return;
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || !is_old(info, now)) return;
  ::unlinkat(folder_fd, entry, 0);
}

}  // namespace

sigset_t terminating_signals() {
  return terminating_set();
}

// Set by hold_interruptions_for_good().
thread_local bool interruptions_held_for_good = false;

void hold_interruptions_for_good() {
  ::pthread_sigmask(SIG_BLOCK, &terminating_set(), nullptr);
  interruptions_held_for_good = true;
}

InterruptionsHeld::InterruptionsHeld() {
  if (interruptions_held_for_good) {
    restore_ = false;
    return;
  }
  const sigset_t& held = terminating_set();
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  // A thread that holds them already (as a program that takes the signals
  // in a thread of its own does) has nothing to restore.
  sigset_t already;
  sigandset(&already, &previous_, &held);
  restore_ = std::memcmp(&already, &held, sizeof held) != 0;
}

InterruptionsHeld::~InterruptionsHeld() {
  if (restore_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int remember_temporary_file(int folder_fd, const char* name) {
  static std::once_flag installed;
  std::call_once(installed, install_handlers);
  const std::size_t length = std::strlen(name);
  if (length >= TEMPORARY_NAME_CAPACITY) return -1;
  for (int i = 0; i < RECORD_COUNT; ++i) {
    int expected = FREE;
    if (records[i].state.compare_exchange_strong(expected, FILLING, std::memory_order_acq_rel)) {
      records[i].folder_fd = folder_fd;
      std::memcpy(records[i].name, name, length + 1);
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

void make_temporary_name(std::string_view name, char* out) {
  if (name.size() > KEPT_NAME_LENGTH) name = name.substr(0, KEPT_NAME_LENGTH);
  char suffix[SUFFIX_RANDOM_LENGTH + 1] = {};
  random_suffix(suffix);
  std::snprintf(out, TEMPORARY_NAME_CAPACITY, ".%.*s%.*s%ld-%s", static_cast<int>(name.size()), name.data(),
                static_cast<int>(TEMPORARY_MARK.size()), TEMPORARY_MARK.data(), static_cast<long>(::getpid()),
                suffix);
}

bool is_temporary_name(std::string_view entry, long& pid) {
  // ".", a name of 1 to 200 bytes, ".kav-tmp-", a process id (1 to the kernel's
  // largest, without leading zeros), "-", six letters or digits.
  constexpr std::size_t LONGEST_PID = 7;  // PID_MAX_LIMIT, 4194304
  constexpr long PID_LIMIT = 4194304;
  if (entry.size() < 1 + 1 + TEMPORARY_MARK.size() + 1 + 1 + SUFFIX_RANDOM_LENGTH || entry.front() != '.') {
    return false;
  }
  const std::size_t dash = entry.size() - SUFFIX_RANDOM_LENGTH - 1;
  if (entry[dash] != '-') return false;
  for (std::size_t i = dash + 1; i < entry.size(); ++i) {
    if (!is_letter_or_digit(entry[i])) return false;
  }
  std::size_t digits = dash;
  while (digits > 0 && entry[digits - 1] >= '0' && entry[digits - 1] <= '9') --digits;
  if (digits == dash || dash - digits > LONGEST_PID || entry[digits] == '0') return false;
  const std::size_t mark = digits - TEMPORARY_MARK.size();
  if (digits < 1 + 1 + TEMPORARY_MARK.size() || mark - 1 > KEPT_NAME_LENGTH ||
      entry.substr(mark, TEMPORARY_MARK.size()) != TEMPORARY_MARK) {
    return false;
  }
  pid = 0;
  for (std::size_t i = digits; i < dash; ++i) pid = pid * 10 + (entry[i] - '0');
  return pid <= PID_LIMIT;
}

void remove_stale_temporaries(int folder_fd, const struct stat& folder_info) {
  if (!take_folder_for_cleaning(folder_info)) return;
  Descriptor folder;
  if (open_retrying(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, folder) != 0) return;
  // The entries are read straight from the kernel into a buffer of fixed
  // size: opendir() would allocate.
  alignas(8) char buffer[16384];
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  for (;;) {
    const long got = ::syscall(SYS_getdents64, folder.get(), buffer, sizeof buffer);
    if (got <= 0) return;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      remove_if_stale(folder.get(), entry->d_name, now);
      at += entry->d_reclen;
    }
  }
}

}  // namespace kav
