// SPDX-License-Identifier: MIT
// The floating-point modes of the analysis, held by FloatingPointMode against
// every mode a caller may keep, and the caller's given back.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cfenv>
#include <stdexcept>

#include "common/floating_point_mode.h"

namespace kav {
namespace {

void load_x87_control(unsigned short control) {
  __asm__ volatile("fldcw %0" : : "m"(control));
}

unsigned short x87_status_flags() {
  unsigned short status;
  __asm__ volatile("fnstsw %0" : "=m"(status));
  return static_cast<unsigned short>(status & 0x3f);
}

// The test's own modes, whatever a case sets, put back after it.
class CallerModes {
 public:
  CallerModes(unsigned mxcsr, unsigned short x87_control) {
    std::fegetenv(&saved_);
    saved_mxcsr_ = _mm_getcsr();
    saved_x87_ = x87_control_word();
    std::feclearexcept(FE_ALL_EXCEPT);
    load_x87_control(x87_control);
    _mm_setcsr(mxcsr);
  }
  ~CallerModes() {
    std::fesetenv(&saved_);
    load_x87_control(saved_x87_);
    _mm_setcsr(saved_mxcsr_);
  }
  CallerModes(const CallerModes&) = delete;
  CallerModes& operator=(const CallerModes&) = delete;

 private:
  std::fenv_t saved_{};
  unsigned saved_mxcsr_ = 0;
  unsigned short saved_x87_ = 0;
};

void expect_defaults() {
  EXPECT_EQ(_mm_getcsr() & ~MXCSR_STATUS_FLAGS, MXCSR_DEFAULT);
  EXPECT_EQ(x87_control_word() & X87_CONTROL_MODES, X87_CONTROL_DEFAULT & X87_CONTROL_MODES);
}

struct ModeCase {
  const char* name;
  unsigned mxcsr;
  unsigned short x87_control;
};

// Each differs from the defaults (MXCSR 0x1f80, x87 0x037f) in one mode, the
// last in all of them.
constexpr ModeCase MODE_CASES[] = {
    {"flush-to-zero", 0x9f80, 0x037f},
    {"denormals-are-zero", 0x1fc0, 0x037f},
    {"SSE rounding upward", 0x5f80, 0x037f},
    {"SSE invalid unmasked", 0x1f00, 0x037f},
    {"x87 rounding toward zero", 0x1f80, 0x0f7f},
    {"x87 53-bit precision", 0x1f80, 0x027f},
    {"x87 24-bit precision", 0x1f80, 0x007f},
    {"x87 divide-by-zero unmasked", 0x1f80, 0x037b},
    {"all of them", 0xb840, 0x0e72},
};

TEST(FloatingPointModeTest, SetsTheDefaultsAndGivesEachCallersModesBack) {
  for (const ModeCase& mode : MODE_CASES) {
    SCOPED_TRACE(mode.name);
    const CallerModes caller(mode.mxcsr, mode.x87_control);
    EXPECT_FALSE(floating_point_modes_are_defaults());
    {
      const FloatingPointMode held;
      expect_defaults();
      {
        const FloatingPointMode nested;
        expect_defaults();
      }
      expect_defaults();
    }
    EXPECT_EQ(_mm_getcsr() & ~MXCSR_STATUS_FLAGS, mode.mxcsr);
    EXPECT_EQ(x87_control_word(), mode.x87_control);
  }
}

TEST(FloatingPointModeTest, GivesTheCallersModesBackWhenTheCallThrows) {
  const CallerModes caller(0xb840, 0x0e72);
  try {
    const FloatingPointMode held;
    throw std::runtime_error("a failure of the analysis");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(_mm_getcsr() & ~MXCSR_STATUS_FLAGS, 0xb840u);
  EXPECT_EQ(x87_control_word(), 0x0e72);
}

// Where the modes were changed, the flags the arithmetic raised go with them,
// so that none is left pending under the caller's unmasked exceptions; the
// caller's own stay.
TEST(FloatingPointModeTest, ChangedModesComeBackWithTheCallersFlags) {
  const CallerModes caller(0x9f80, 0x037f);
  std::feraiseexcept(FE_UNDERFLOW);
  {
    const FloatingPointMode held;
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    volatile long double big = 1e4000L;
    big = big * big;  // x87 overflow, masked here
    volatile double small = 1e-300;
    small = small * small;  // SSE underflow
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
  }
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_UNDERFLOW);
  EXPECT_EQ(x87_status_flags() & FE_OVERFLOW, 0);
}

TEST(FloatingPointModeTest, LeavesDefaultModesAlone) {
  const CallerModes caller(MXCSR_DEFAULT, X87_CONTROL_DEFAULT);
  EXPECT_TRUE(floating_point_modes_are_defaults());
  {
    const FloatingPointMode held;
    expect_defaults();
    std::feraiseexcept(FE_INEXACT);
  }
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_INEXACT);
  expect_defaults();
}

}  // namespace
}  // namespace kav
