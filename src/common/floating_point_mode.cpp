// SPDX-License-Identifier: MIT
#include "common/floating_point_mode.h"

namespace kav {
namespace {

void load_x87_control_word(unsigned short control) {
  __asm__ volatile("fldcw %0" : : "m"(control));
}

}  // namespace

// Out of line, so that no x87 register is in use across the calls: the
// environment that fesetenv loads back marks the register stack empty.
void FloatingPointMode::set_defaults() {
  std::fegetenv(&saved_);
  saved_mxcsr_ = _mm_getcsr();
  saved_x87_control_ = x87_control_word();
  std::feclearexcept(FE_ALL_EXCEPT);
  load_x87_control_word(X87_CONTROL_DEFAULT);
  _mm_setcsr(MXCSR_DEFAULT);
  changed_ = true;
}

// fesetenv brings back the x87 status flags; the control word and MXCSR are
// loaded as they were saved besides, precision control included, which not
// every C library's fesetenv restores.
void FloatingPointMode::restore() {
  std::fesetenv(&saved_);
  load_x87_control_word(saved_x87_control_);
  _mm_setcsr(saved_mxcsr_);
}

}  // namespace kav
