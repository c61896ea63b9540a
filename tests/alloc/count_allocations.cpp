// SPDX-License-Identifier: MIT
// Nothing is allocated per point or per line while a run proceeds: the
// global operator new is replaced by one that counts, and whole runs on a
// series of 9 pairs and on series of 512 points (read from a file, typed on
// the console) must allocate exactly as often.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "in_process_run.h"
#include "kav/kav.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t align = static_cast<std::size_t>(alignment);
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}

namespace kav_test {
namespace {

// The number of allocations of one whole run.
long allocations_of_run(const std::string& replies, RunOutcome& outcome) {
  allocations = 0;
  counting = true;
  run_program(replies, outcome);
  counting = false;
  return allocations;
}

std::string without_carriage_returns(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(Allocations, DoNotGrowWithThePointsOrLines) {
  ScratchFolder folder;
  folder.enter();
  folder.write_file("nine.dat", read_example("nine_pairs.dat"));
  folder.write_file("dip.dat", read_example("noisy_dip_512.dat"));

  RunOutcome baseline_outcome;
  const long baseline = allocations_of_run("nine.dat\nnine.rep\n", baseline_outcome);
  ASSERT_EQ(baseline_outcome.status, 0) << baseline_outcome.console.text();

  struct Case {
    const char* name;
    std::string replies;
  };
  const Case cases[] = {
      {"512 points from a file", "dip.dat\ndip.rep\n"},
      // The console takes LF line ends; the report reply follows the last
      // pair, after which the read statement skips the rest of its line.
      {"512 points typed on the console",
       "CON\n" + without_carriage_returns(read_example("noisy_dip_512.dat")) + "typed.rep\n"},
  };
  for (const Case& c : cases) {
    RunOutcome outcome;
    const long count = allocations_of_run(c.replies, outcome);
    EXPECT_EQ(outcome.status, 0) << c.name << "\n" << outcome.console.text();
    EXPECT_NE(outcome.console.text().find("N=           512"), std::string_view::npos) << c.name;
    EXPECT_EQ(count, baseline) << c.name << ": allocations grow with the number of points";
  }
  // The run data is allocated once, before the run: a run itself allocates nothing.
  EXPECT_EQ(baseline, 0) << "a whole run allocates";
}

// The library's analyse() allocates nothing either: its workspace and its
// analysis were made before, and every series goes through the same arrays.
TEST(Allocations, AnAnalysisThroughTheLibraryAllocatesNothing) {
  const kav::Series dip = kav::read_series(KAV_SOURCE_DIR "/examples/noisy_dip_512.dat");
  const kav::Series nine = kav::read_series(KAV_SOURCE_DIR "/examples/nine_pairs.dat");
  kav::Workspace workspace;
  kav::Analysis analysis;
  allocations = 0;
  counting = true;
  kav::analyse(dip.t(), dip.x(), workspace, analysis);
  kav::analyse(nine.t(), nine.x(), workspace, analysis);
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(analysis.point_count(), 9);
}

// The count above means something only if the replacement is the operator new in use.
TEST(Allocations, TheCounterSeesAnAllocation) {
  allocations = 0;
  counting = true;
  void* block = ::operator new(16);
  counting = false;
  ::operator delete(block);
  EXPECT_EQ(allocations, 1);
}

}  // namespace
}  // namespace kav_test
