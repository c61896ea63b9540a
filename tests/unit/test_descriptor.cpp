// SPDX-License-Identifier: MIT
// The descriptor owner and the system calls resumed after a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

#include "common/descriptor.h"
#include "common/run_failure.h"

namespace kav {
namespace {

bool is_open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

Descriptor open_null() {
  Descriptor file;
  EXPECT_EQ(open_retrying("/dev/null", O_RDONLY | O_CLOEXEC, file), 0);
  return file;
}

TEST(Descriptor, ClosesWhatItOwnsOnceAndNothingItGaveUp) {
  int fd;
  {
    const Descriptor file = open_null();
    fd = file.get();
    ASSERT_TRUE(is_open(fd));
  }
  EXPECT_FALSE(is_open(fd));

  Descriptor first = open_null();
  fd = first.get();
  Descriptor second = std::move(first);
  EXPECT_FALSE(first.is_open());
  EXPECT_EQ(second.get(), fd);
  EXPECT_TRUE(is_open(fd));
  second = Descriptor();
  EXPECT_FALSE(is_open(fd));

  Descriptor kept = open_null();
  fd = kept.release();
  kept.reset();
  EXPECT_TRUE(is_open(fd));
  ::close(fd);
}

TEST(Descriptor, CloseTellsTheErrorOnce) {
  Descriptor file = open_null();
  EXPECT_EQ(file.close(), 0);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(file.close(), 0);  // nothing left to close
  Descriptor stale(1000);      // no such descriptor
  EXPECT_EQ(stale.close(), EBADF);
}

TEST(Descriptor, FailuresReturnTheirErrorAndOpenNothing) {
  Descriptor file;
  EXPECT_EQ(open_retrying("/no/such/folder/file", O_RDONLY, file), ENOENT);
  EXPECT_FALSE(file.is_open());
  std::size_t count = 7;
  char byte;
  EXPECT_EQ(read_retrying(1000, &byte, 1, count), EBADF);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(write_all_retrying(1000, "x", 1), EBADF);
}

TEST(Descriptor, WriteAllEndsTheRunWithTheHostError) {
  const Descriptor file = open_null();  // open for reading only
  try {
    write_all(file.get(), "x", 1, "label");
    FAIL();
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.host_error(), EBADF);
    EXPECT_EQ(failure.text(), "label");
  }
}

// Signals that interrupt the calls: a handler installed without SA_RESTART,
// so that a blocked read or write returns EINTR, or a partial count, to the
// caller.
class Interrupter {
 public:
  explicit Interrupter(pthread_t target) : target_(target) {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, &previous_);
    thread_ = std::thread([this] {
      while (!stop_.load()) {
        ::pthread_kill(target_, SIGUSR1);
        ::usleep(200);
      }
    });
  }
  ~Interrupter() {
    stop_.store(true);
    thread_.join();
    ::sigaction(SIGUSR1, &previous_, nullptr);
  }

 private:
  pthread_t target_;
  struct sigaction previous_ {};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(Descriptor, ReadsAndWritesResumeAfterSignals) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Descriptor reading(ends[0]);
  Descriptor writing(ends[1]);
  // Many times what the pipe holds: the writer blocks, and signals break its
  // writes into parts.
  std::string sent(4 << 20, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 4093);
  std::string received;
  std::thread reader([&] {
    // The reader starts late, so that the writer is blocked when signals come.
    ::usleep(20000);
    char buffer[65536];
    for (;;) {
      std::size_t got = 0;
      if (read_retrying(reading.get(), buffer, sizeof buffer, got) != 0 || got == 0) break;
      received.append(buffer, got);
      ::usleep(50);
    }
  });
  int error;
  {
    const Interrupter signals(::pthread_self());
    error = write_all_retrying(writing.get(), sent.data(), sent.size());
  }
  writing.reset();
  reader.join();
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(received == sent) << received.size() << " bytes of " << sent.size();
}

TEST(Descriptor, ABlockedReadResumesAfterSignals) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Descriptor reading(ends[0]);
  Descriptor writing(ends[1]);
  std::thread writer([&] {
    ::usleep(20000);
    EXPECT_EQ(write_all_retrying(writing.get(), "z", 1), 0);
  });
  char byte = 0;
  std::size_t got = 0;
  int error;
  {
    const Interrupter signals(::pthread_self());
    error = read_retrying(reading.get(), &byte, 1, got);
  }
  writer.join();
  EXPECT_EQ(error, 0);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(byte, 'z');
}

}  // namespace
}  // namespace kav
