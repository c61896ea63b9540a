// SPDX-License-Identifier: MIT
// Checks of the program's own invariants: an index within its array, a count
// within its capacity, an order that a stage has achieved. A failed check is
// a fault of the program, not of its input, so it ends the process at once.
//
// The checks are on wherever assert is (no NDEBUG) and in every build that
// defines KAV_CHECKED: the sanitizer and fuzz builds do, since an overflow
// that stays inside one object (a write past one array of RunData into the
// next) is invisible to AddressSanitizer.
#pragma once

#include <cstdio>
#include <cstdlib>

#if defined(KAV_CHECKED) || !defined(NDEBUG)
#define KAV_CHECKS_ENABLED 1
#else
#define KAV_CHECKS_ENABLED 0
#endif

namespace kav {

inline constexpr bool CHECKS_ENABLED = KAV_CHECKS_ENABLED != 0;

[[noreturn]] inline void check_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace kav

// KAV_CHECK(condition): ends the process when condition is false, in builds
// with checks; evaluates nothing otherwise.
#if KAV_CHECKS_ENABLED
#define KAV_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::kav::check_failed(#condition, __FILE__, __LINE__))
#else
#define KAV_CHECK(condition) static_cast<void>(0)
#endif
