// SPDX-License-Identifier: MIT
// The exhaustive check of format_real: the field of every finite float bit
// pattern against a rendering made another way, from the exact decimal
// expansion that the C library prints for the value widened to double
// ("%.120e" prints every digit a float can have), rounded by hand on the
// eighth significant digit, halves away from zero, then laid out by the form
// rules.
//
//   kav_format_sweep                               every finite pattern
//   kav_format_sweep --sample 4000000 --seed 1     a seeded sample
//   kav_format_sweep --threads 8                   threads for either run
//                                                  (default: the cores it may use)
//
// Each magnitude is checked with both signs. Prints the patterns checked,
// the mismatches (the first few in full) and the time taken; the exit status
// is 1 when any field differs.
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "output/format_real.h"
#include "verification/exact_format.h"

namespace {

using kav::reference::Field;

constexpr std::uint32_t SIGN_BIT = 0x80000000u;
constexpr std::uint32_t LARGEST_FINITE = 0x7f7fffffu;
struct Tally {
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::mutex report;
};

void check_pattern(std::uint32_t bits, const Field& expected, Tally& tally) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  char field[kav::REAL_FIELD_CAPACITY];
  const int length = kav::format_real(value, field);
  if (length == expected.length && std::memcmp(field, expected.text, static_cast<std::size_t>(length)) == 0) {
    return;
  }
  if (tally.mismatches.fetch_add(1) < 20) {
    const std::lock_guard<std::mutex> lock(tally.report);
    std::printf("mismatch %08x: \"%.*s\" expected \"%.*s\"\n", bits, length, field, expected.length,
                expected.text);
  }
}

// Checks both signs of every magnitude that next() yields until it yields
// false.
template <typename Source>
void check_magnitudes(Source next, Tally& tally) {
  std::uint64_t checked = 0;
  std::uint32_t magnitude_bits;
  while (next(magnitude_bits)) {
    Field positive, negative;
    kav::reference::exact_real_fields(magnitude_bits, positive, negative);
    check_pattern(magnitude_bits, positive, tally);
    check_pattern(magnitude_bits | SIGN_BIT, negative, tally);
    checked += 2;
  }
  tally.checked += checked;
}

// A seeded sequence (SplitMix64), the same on every platform.
std::uint64_t split_mix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// The cores this process may run on (a container or taskset may allow fewer
// than the machine has), so that no two threads share one.
unsigned usable_cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::thread::hardware_concurrency();
}

constexpr const char* USAGE = "usage: kav_format_sweep [--sample COUNT] [--seed SEED] [--threads N]\n";

int usage() {
  std::fputs(USAGE, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t sample = 0;  // 0: every pattern
  std::uint64_t seed = 1;
  unsigned threads = usable_cores();
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
    if (i + 1 >= argc) return usage();
    const std::uint64_t number = std::strtoull(argv[++i], nullptr, 10);
    if (option == "--sample") {
      sample = number;
    } else if (option == "--seed") {
      seed = number;
    } else if (option == "--threads") {
      threads = static_cast<unsigned>(number);
    } else {
      return usage();
    }
  }
  if (threads == 0) threads = 1;

  const auto start = std::chrono::steady_clock::now();
  Tally tally;
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < threads; ++w) {
    if (sample == 0) {
      // Every magnitude from 0 to the largest finite one, in interleaved
      // blocks so that the threads share the slow and the fast ranges.
      workers.emplace_back([w, threads, &tally] {
        constexpr std::uint64_t BLOCK = 1u << 16;
        std::uint64_t block = w;
        std::uint64_t next_bits = block * BLOCK;
        check_magnitudes(
            [&](std::uint32_t& bits) {
              if (next_bits > LARGEST_FINITE) return false;
              bits = static_cast<std::uint32_t>(next_bits++);
              if (next_bits % BLOCK == 0) {
                block += threads;
                next_bits = block * BLOCK;
              }
              return true;
            },
            tally);
      });
    } else {
      // The sample: magnitudes drawn from the seed, each worker its own share
      // of one seeded sequence.
      workers.emplace_back([w, threads, sample, seed, &tally] {
        std::uint64_t state = seed;
        const std::uint64_t magnitudes = sample / 2;  // each with both signs
        std::uint64_t drawn = 0;
        check_magnitudes(
            [&](std::uint32_t& bits) {
              while (drawn < magnitudes) {
                bits = static_cast<std::uint32_t>(split_mix(state)) & ~SIGN_BIT;
                if (bits > LARGEST_FINITE) continue;
                if (drawn++ % threads == w) return true;
              }
              return false;
            },
            tally);
      });
    }
  }
  for (std::thread& worker : workers) worker.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("format_real sweep: %llu patterns checked (%s), %llu mismatches, %.1f s on %u threads\n",
              static_cast<unsigned long long>(tally.checked.load()),
              sample == 0 ? "every finite pattern" : "sample",
              static_cast<unsigned long long>(tally.mismatches.load()), seconds, threads);
  return tally.mismatches.load() == 0 ? 0 : 1;
}
