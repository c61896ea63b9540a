#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds floating_point_modes.cpp against libkav.a twice, as a
# plain program and linked with -ffast-math (whose start-up sets
# flush-to-zero and denormals-are-zero), and runs it under the modes it
# offers on a 64-point dip at three scales: about 1e-41 and 3e-39, whose
# values are subnormal floats, and 1. Every run must print the bytes of the
# plain program in the modes it starts with, which must give the results
# below, and give the caller's modes back after every call (the program
# checks that itself). Without the library's guard of its modes, flush-to-
# zero reads the 1e-41 dip as zeros.
# Usage: check_floating_point_modes.sh LIBRARY SOURCE (LIBRARY: the path of
# libkav.a). CXX: the compiler (c++ if unset); KAV_CONSUMER_FLAGS: further
# compiler and linker flags (the sanitizers, for a library built with them).
set -euo pipefail
library=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compiler=${CXX:-c++}
flags=${KAV_CONSUMER_FLAGS:-}
program=$source/tests/consumer/floating_point_modes.cpp

# shellcheck disable=SC2086
"$compiler" -std=c++20 -O2 $flags -I"$source/include" "$program" "$library" -o "$work/plain"
# shellcheck disable=SC2086
"$compiler" -std=c++20 -O2 $flags -ffast-math -I"$source/include" "$program" "$library" -o "$work/fast_math"

# t = 1..64, x = ((t - 30.4) / 12)^2 plus noise, capped at 4, times the scale.
# LC_ALL=C: awk writes (and reads -v) numbers in the caller's locale.
dip() {
  LC_ALL=C awk -v scale="$1" 'BEGIN {
    for (t = 1; t <= 64; t++) {
      noise = 0.15 * sin(t * 12.9898) * cos(t * 78.233)
      x = ((t - 30.4) / 12) ^ 2 + noise
      if (x > 4) x = 4
      printf "%d %.6E\r\n", t, x * scale
    }
  }'
}

# To and |e(To)| of each scale as bits, as the plain program computes them in
# the modes every thread starts with: To 30.25756 within |e(To)| 3.315098 at
# 1E-41, 30.26472 within 3.183420 at 3E-39 and within 3.182890 at 1. The
# library's own modes being wrong would change them in every run alike. (With
# flush-to-zero and no guard, 1E-41 gave To 48.49609 within 0, and 3E-39
# 59.43412 within 1.141456.)
expected_results=(
  "1E-41 To 0x41f20f79 |e(To)| 0x40542a8f"
  "3E-39 To 0x41f21e28 |e(To)| 0x404bbd27"
  "1 To 0x41f21e27 |e(To)| 0x404bb479"
)
status=0
for expected_result in "${expected_results[@]}"; do
  scale=${expected_result%% *}
  dip "$scale" >"$work/dip.dat"
  "$work/plain" as-started "$work/dip.dat" >"$work/expected"
  if ! grep -qxF "${expected_result#* }" "$work/expected"; then
    echo "scale $scale: $(grep -a '^To ' "$work/expected"), not ${expected_result#* }"
    status=1
  fi
  for run in "plain flush" "plain upward" "plain x87-53" "plain by-hand" "fast_math fast-math" "fast_math by-hand"; do
    read -r binary mode <<<"$run"
    if ! "$work/$binary" "$mode" "$work/dip.dat" >"$work/got"; then
      echo "scale $scale, $binary $mode: failed"
      status=1
    elif ! cmp -s "$work/expected" "$work/got"; then
      echo "scale $scale, $binary $mode: the output differs from the plain program's"
      diff <(tr -d '\r' <"$work/expected") <(tr -d '\r' <"$work/got") | head -20 || true
      status=1
    fi
  done
done
[ "$status" = 0 ] && echo "the same bytes under every mode, and the caller's modes given back after every call"
exit "$status"
