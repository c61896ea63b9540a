// SPDX-License-Identifier: MIT
// A consumer of libkav.a that runs the library under floating-point modes of
// its own: what it prints must not depend on them, and every call must hand
// the caller's modes back as it found them, by return and by exception.
//
// Usage: floating_point_modes MODE SERIES
//   as-started    the modes the program started with
//   fast-math     the same, refusing to run unless start-up set flush-to-zero
//                 and denormals-are-zero (a program linked with -ffast-math)
//   flush         flush-to-zero and denormals-are-zero set by hand
//   upward        rounding upward (fesetround, SSE and x87)
//   x87-53        x87 precision control at 53 bits
//   by-hand       flush-to-zero, denormals-are-zero, SSE rounding downward,
//                 x87 rounding toward zero at 53 bits, and every exception
//                 unmasked: one raised traps
// Prints the report, the summary, the warnings, a bootstrap, the dip's window
// of SERIES, an arithmetic fault and a failure hint, every number as its bits.
#include <kav/assessment.h>
#include <kav/kav.h>
#include <xmmintrin.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr unsigned MXCSR_FLAGS = 0x3f;
constexpr unsigned MXCSR_DAZ = 0x40;
constexpr unsigned MXCSR_FTZ = 0x8000;
constexpr unsigned MXCSR_ROUNDING = 0x6000;
constexpr unsigned MXCSR_DOWNWARD = 0x2000;
constexpr unsigned short X87_PRECISION_53 = 0x200;
constexpr unsigned short X87_PRECISION = 0x300;

struct Modes {
  unsigned mxcsr = 0;  // without the status flags
  unsigned short x87 = 0;
  bool operator==(const Modes&) const = default;
};

Modes current_modes() {
  Modes modes;
  modes.mxcsr = _mm_getcsr() & ~MXCSR_FLAGS;
  __asm__ volatile("fnstcw %0" : "=m"(modes.x87));
  return modes;
}

void set_x87_control(unsigned short control) {
  __asm__ volatile("fldcw %0" : : "m"(control));
}

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "floating_point_modes: " << what << '\n';
  std::exit(1);
}

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%#x", value);
  return text;
}

// Calls the library, then checks that the caller's modes came back, and
// with an x87 operation that a pending unmasked exception would trap on.
template <typename Call>
void checked(std::string_view name, Call&& call) {
  const Modes before = current_modes();
  try {
    call();
  } catch (...) {
    if (!(current_modes() == before)) fail(std::string(name) + ": modes not restored after an exception");
    throw;
  }
  const Modes after = current_modes();
  if (!(after == before)) {
    fail(std::string(name) + ": modes not restored: MXCSR " + hex(before.mxcsr) + " became " +
         hex(after.mxcsr) + ", x87 control " + hex(before.x87) + " became " + hex(after.x87));
  }
  volatile long double probe = 1.0L;
  probe = probe + 1.0L;
}

std::string bits(float value) {
  return hex(std::bit_cast<std::uint32_t>(value));
}

void set_x87_precision_53() {
  unsigned short control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  set_x87_control(static_cast<unsigned short>((control & ~X87_PRECISION) | X87_PRECISION_53));
}

void set_flush_to_zero() {
  _mm_setcsr(_mm_getcsr() | MXCSR_FTZ | MXCSR_DAZ);
}

void set_modes(std::string_view mode) {
  if (mode == "as-started") return;
  if (mode == "fast-math") {
    if ((_mm_getcsr() & (MXCSR_FTZ | MXCSR_DAZ)) != (MXCSR_FTZ | MXCSR_DAZ)) {
      fail("start-up did not set flush-to-zero and denormals-are-zero: not linked with -ffast-math?");
    }
  } else if (mode == "flush") {
    set_flush_to_zero();
  } else if (mode == "upward") {
    std::fesetround(FE_UPWARD);
  } else if (mode == "x87-53") {
    set_x87_precision_53();
  } else if (mode == "by-hand") {
    std::fesetround(FE_TOWARDZERO);
    feenableexcept(FE_ALL_EXCEPT);
    set_x87_precision_53();
    _mm_setcsr((_mm_getcsr() & ~MXCSR_ROUNDING) | MXCSR_DOWNWARD);
    set_flush_to_zero();
  } else {
    fail("unknown mode " + std::string(mode));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: floating_point_modes MODE SERIES");
  set_modes(argv[1]);
  const Modes chosen = current_modes();

  kav::Series series;
  checked("read_series", [&] { series = kav::read_series(argv[2]); });
  kav::Workspace workspace;
  kav::Analysis analysis;
  checked("analyse", [&] { kav::analyse(series.t(), series.x(), workspace, analysis); });
  std::ostringstream report;
  checked("write_report", [&] { kav::write_report(report, analysis); });
  std::ostringstream summary;
  checked("write_summary", [&] { kav::write_summary(summary, analysis); });
  std::cout << report.str() << summary.str();
  std::cout << "To " << bits(analysis.optimal().extremum) << " |e(To)| " << bits(analysis.optimal().error)
            << '\n';
  checked("warnings", [&] {
    for (const kav::Warning& warning : analysis.warnings().items())
      std::cout << "warning " << warning.code << '\n';
  });

  checked("bootstrap", [&] {
    const kav::BootstrapResult spread = kav::bootstrap(series.t(), series.x(), {20, 36}, workspace);
    std::cout << "bootstrap " << bits(spread.sigma_opt) << ' ' << bits(spread.sigma_sym) << ' '
              << spread.succeeded << '\n';
  });
  checked("find_dip_window", [&] {
    const kav::DipWindow window = kav::find_dip_window(series.t(), series.x());
    std::cout << "window " << bits(window.begin) << ' ' << bits(window.end) << ' ' << window.kept << ' '
              << bits(window.baseline_share) << '\n';
  });
  checked("trim_to_dip", [&] {
    std::vector<float> kept_t(static_cast<std::size_t>(series.size()));
    std::vector<float> kept_x(kept_t.size());
    std::cout << "trimmed " << kav::trim_to_dip(series.t(), series.x(), kept_t, kept_x) << '\n';
  });

  // A fault the arithmetic meets (an overflow when a value is stored), and a
  // series with a peak instead of a dip: both end in an exception.
  const float jump_t[] = {0.0f, 1.0f, 1.0000001f, 3.0f};
  const float jump_x[] = {1.0f, 0.0f, 1e38f, 1.0f};
  const float peak_t[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  const float peak_x[] = {0.0f, 2.0f, 3.0f, 2.0f, 0.0f};
  struct Pairs {
    std::span<const float> t;
    std::span<const float> x;
  };
  for (const Pairs& failing : {Pairs{jump_t, jump_x}, Pairs{peak_t, peak_x}}) {
    try {
      checked("analyse a failing series", [&] { kav::analyse(failing.t, failing.x, workspace, analysis); });
      fail("a failing series was analysed");
    } catch (const kav::Error& error) {
      std::cout << error.block();
      checked("failure_hint", [&] {
        std::cout << "hint '" << kav::failure_hint(failing.t, failing.x, error, workspace).code << "'\n";
      });
    }
  }
  if (!(current_modes() == chosen)) fail("the modes changed");
  return 0;
}
