// SPDX-License-Identifier: MIT
// The floating-point modes the arithmetic assumes, held for the span of one
// call into the analysis, whatever modes its caller keeps.
//
// Every figure depends on IEEE rounding to nearest, in the x87 unit with its
// 64-bit precision control (common/arithmetic.h) and in SSE (the faster double
// paths, conversions, std::sqrt of a float), and on subnormal values being
// kept: a caller that flushes them to zero (FTZ) or reads them as zero (DAZ),
// as a program linked with -ffast-math does from start-up, would otherwise
// read a series of values near 1e-41 as zeros. Faults are found by testing
// values (isnan, isinf, a zero divisor), never by the status flags, so all
// exceptions stay masked: an unmasked one would trap in the middle of a
// stage.
//
// A FloatingPointMode, made at an entry of the engine or of the Python
// module, looks at the calling thread's modes: at the defaults (MXCSR 0x1F80,
// x87 control word 0x037F, as every Linux thread starts), it does nothing,
// and the status flags show what the arithmetic raised. Otherwise it saves
// the thread's whole floating-point environment, sets the defaults, and puts
// the saved environment back when it is destroyed, by a return or an
// exception: the caller's modes and its status flags, so that none that the
// analysis raised is left pending under the caller's own masks. Guards nest;
// each thread that analyses makes its own.
#pragma once

#include <xmmintrin.h>

#include <cfenv>

#include "common/platform.h"

namespace kav {

// MXCSR: every exception masked, rounding to nearest, no FTZ, no DAZ; the
// six status flags below the masks are not a mode.
inline constexpr unsigned MXCSR_DEFAULT = 0x1f80;
inline constexpr unsigned MXCSR_STATUS_FLAGS = 0x3f;
// x87: every exception masked, 64-bit precision, rounding to nearest. Bit 6
// is reserved and bit 12 (infinity control) has no effect: neither is a mode.
inline constexpr unsigned short X87_CONTROL_DEFAULT = 0x037f;
inline constexpr unsigned short X87_CONTROL_MODES = 0x0f3f;

inline unsigned short x87_control_word() {
  unsigned short control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}

inline bool floating_point_modes_are_defaults() {
  return (_mm_getcsr() & ~MXCSR_STATUS_FLAGS) == MXCSR_DEFAULT &&
         (x87_control_word() & X87_CONTROL_MODES) == (X87_CONTROL_DEFAULT & X87_CONTROL_MODES);
}

class FloatingPointMode {
 public:
  FloatingPointMode() {
    if (!floating_point_modes_are_defaults()) [[unlikely]]
      set_defaults();
  }
  ~FloatingPointMode() {
    if (changed_) [[unlikely]]
      restore();
  }
  FloatingPointMode(const FloatingPointMode&) = delete;
  FloatingPointMode& operator=(const FloatingPointMode&) = delete;

 private:
  void set_defaults();
  void restore();

  std::fenv_t saved_{};
  unsigned saved_mxcsr_ = 0;
  unsigned short saved_x87_control_ = 0;
  bool changed_ = false;
};

}  // namespace kav
