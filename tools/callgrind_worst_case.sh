#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the instructions of whole runs under callgrind, from the banner to the
# closing message with the report written, for a small set of the inputs that
# cost most:
#   worst_case_512     every interior point below both ends: 510 level sets,
#                      1,020 restored points
#   noisy_dip_ties_512 a generated noisy dip whose restored signal holds equal
#                      abscissae with differing values
#   sixteen_points     a short series
#   nine_pairs         the nine-pair example
# and the adversarial set in tests/adversarial (tools/adversarial_series.py
# says what each file is): ties in time, equal and oscillating levels, the
# reader's longer forms, and runs that fail (files named fail_*).
# Builds the program in Release first (in its own build folder, configured
# once), then prints each run's total, a table of the stages (inclusive of
# what they call) with one column per file, and the functions that cost most
# (exclusive) in the first file's run.
#
# Usage: tools/callgrind_worst_case.sh [BUILD_DIR] [TOP] [BUDGET] [SERIES...]
#          BUILD_DIR  default build-callgrind (configured as Release if new)
#          TOP        number of functions listed, default 25
#          BUDGET     if given (and not empty), exit status 1 when a run of a
#                     512-point series, or a failing run, exceeds it plus the
#                     file's allowance: 10 instructions a byte beyond 512
#                     pairs of 26-character fields with single blanks (28,160
#                     bytes), and 60 a crossing beyond two a level (the
#                     crossings as kav_crossing_count finds them, built with
#                     the program)
#          SERIES     series files to count instead of the set above
# With KAV=PROGRAM in the environment, that program is counted instead of the
# one built (to compare with another version).
set -u
# --help: the comment above, without its "#".
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-callgrind}")
top=${2:-25}
budget=${3:-}
shift $(($# < 3 ? $# : 3))
if [ $# -gt 0 ]; then
  series=("$@")
else
  series=("$repo/examples/worst_case_512.dat" "$repo/examples/noisy_dip_ties_512.dat"
    "$repo/examples/sixteen_points.dat" "$repo/examples/nine_pairs.dat" "$repo"/tests/adversarial/*.dat)
fi
for tool in valgrind callgrind_annotate cmake; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The build folder, configured (again: it may predate a target) as Release
# when new. The counter of crossings is built even with KAV given.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=OFF \
    -DKAV_BUILD_BENCHMARKS=OFF >/dev/null || exit 2
else
  cmake -S "$repo" -B "$build" >/dev/null || exit 2
fi
if [ -n "${KAV:-}" ]; then
  program=$(realpath "$KAV")
else
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  [ "$build_type" = Release ] || echo "note: $build is configured as '$build_type', not Release" >&2
  program=$build/kav
fi
targets=(kav_crossing_count)
[ -n "${KAV:-}" ] || targets+=(kav)
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 2; }
counter=$build/kav_crossing_count

# The stages: a label and the function whose inclusive cost is the stage's.
# The first is what runs outside main: start-up (the dynamic loader, where the
# program is linked dynamically) and exit.
labels=("outside main (start-up, exit)" "reading the series" "ordering by time" "uniform resampling"
  "smoothing" "level sets" "centroid optimisation" "restoration" "report (all of it)"
  "of which format_real" "console summary")
shorts=(outside read order resample smooth levels centroid restore report fmt_real summary)
patterns=(':main \[' 'kav::read_series\(' 'kav::sort_by_time\(float' 'kav::resample_uniform\('
  'kav::smooth_series\(' 'kav::find_level_sets\(' 'kav::optimise_centroids\(' 'kav::restore_signal\('
  'kav::write_report_records\(' 'kav::format_real\(' 'kav::write_summary_records\(')

names=()
totals=()
allowances=()
over=0
for index in "${!series[@]}"; do
  file=$(realpath "${series[$index]}")
  name=$(basename "$file" .dat)
  run=$work/$index
  mkdir "$run"
  (cd "$run" && printf '%s\nrun.rep\n' "$file" |
    valgrind --tool=callgrind --callgrind-out-file="$run/callgrind.out" "$program" \
      >"$run/console" 2>"$run/valgrind.log")
  status=$?
  if [[ "$name" == fail_* ]]; then
    # A run meant to fail: it ends with its failure block, and no report.
    if [ "$status" != 1 ] || ! grep -q "Error" "$run/console" || [ -s "$run/run.rep" ]; then
      echo "the run of $name did not fail as it should (exit status $status):" >&2
      tail -5 "$run/console" >&2
      exit 1
    fi
  elif [ "$status" != 0 ] || ! tail -c 40 "$run/console" | grep -q 'Program KAV executed' ||
    [ ! -s "$run/run.rep" ]; then
    echo "the run of $name did not complete (exit status $status):" >&2
    tail -5 "$run/console" >&2
    exit 1
  fi
  total=$(sed -n 's/^==[0-9]*== Collected : //p' "$run/valgrind.log")
  callgrind_annotate --inclusive=yes --threshold=100 "$run/callgrind.out" 2>/dev/null >"$run/inclusive"
  names+=("$name")
  totals+=("$total")
  points=$(sed -n 's/^ Number of Data Points: *N= *\([0-9]*\).*/\1/p' "$run/run.rep" 2>/dev/null)
  bytes=$(stat -c %s "$file")
  allowance=0
  if [ "$bytes" -gt 28160 ]; then allowance=$((10 * (bytes - 28160))); fi
  levels=0 crossings=0
  read -r _ _ _ levels _ crossings < <("$counter" "$file" 2>/dev/null) || true
  if [ "${crossings:-0}" -gt $((2 * ${levels:-0})) ]; then
    allowance=$((allowance + 60 * (crossings - 2 * levels)))
  fi
  allowances+=("$allowance")
  allowed=$((${budget:-0} + allowance))
  if [ -n "$budget" ] && { [ "${points:-0}" -ge 512 ] || [[ "$name" == fail_* ]]; } &&
    [ "$total" -gt "$allowed" ]; then
    echo "over the budget: $name $total > $allowed" >&2
    over=1
  fi
done

group() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }

echo "whole runs (callgrind, $program):"
for index in "${!names[@]}"; do
  printf '  %-24s %12s instructions   allowance %10s\n' "${names[$index]}" "$(group "${totals[$index]}")" \
    "$(group "${allowances[$index]}")"
done
echo

echo "by stage (inclusive, thousands of instructions):"
printf '  %-20s %8s' "" "run"
for short in "${shorts[@]}"; do printf ' %8s' "$short"; done
echo
for index in "${!names[@]}"; do
  printf '  %-20s %8s' "${names[$index]:0:20}" $(((${totals[$index]} + 500) / 1000))
  for stage in "${!labels[@]}"; do
    cost=$(grep -m1 -E "${patterns[$stage]}" "$work/$index/inclusive" | awk '{print $1}')
    cost=${cost//,/}
    if [ "$stage" = 0 ]; then cost=$((${totals[$index]} - ${cost:-0})); fi
    printf ' %8s' $(((${cost:-0} + 500) / 1000))
  done
  echo
done
printf "  %s\n" "columns: run = whole run; outside = outside main (start-up, exit); read = reading the series;" "order = ordering by time; level = level sets; centroid = centroid optimisation; report = report (all of it), of which fmt_real = format_real"
echo "  (ordering by time counts both calls: the series and the restored signal)"
echo

echo "top $top functions of ${names[0]} (exclusive):"
callgrind_annotate "$work/0/callgrind.out" 2>/dev/null |
  grep -E '^ *[0-9,]+ +\(' | grep -v 'PROGRAM TOTALS' | head -n "$top" | cut -c1-160

if [ "$over" = 1 ]; then
  echo
  echo "FAIL: a 512-point or failing run is above the budget of $budget instructions and its allowance"
  exit 1
fi
