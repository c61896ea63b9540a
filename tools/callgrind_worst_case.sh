#!/usr/bin/env bash
# Counts the instructions of whole runs under callgrind, from the banner to the
# closing message with the report written, for a small set of the inputs that
# cost most:
#   worst_case_512     every interior point below both ends: 510 level sets,
#                      1,020 restored points
#   noisy_dip_ties_512 a generated noisy dip whose restored signal holds equal
#                      abscissae with differing values
#   sixteen_points     a short series
#   nine_pairs         the nine-pair example
# Builds the program in Release first (in its own build folder, configured
# once), then prints each run's total, a table of the stages (inclusive of
# what they call) with one column per file, and the functions that cost most
# (exclusive) in the first file's run.
#
# Usage: tools/callgrind_worst_case.sh [BUILD_DIR] [TOP] [BUDGET] [SERIES...]
#          BUILD_DIR  default build-callgrind (configured as Release if new)
#          TOP        number of functions listed, default 25
#          BUDGET     if given (and not empty), exit status 1 when a run of a
#                     512-point series exceeds it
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
    "$repo/examples/sixteen_points.dat" "$repo/examples/nine_pairs.dat")
fi
for tool in valgrind callgrind_annotate cmake; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${KAV:-}" ]; then
  program=$(realpath "$KAV")
else
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=OFF \
      -DKAV_BUILD_BENCHMARKS=OFF >/dev/null || exit 2
  fi
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  [ "$build_type" = Release ] || echo "note: $build is configured as '$build_type', not Release" >&2
  cmake --build "$build" --target kav -j "$(nproc)" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 2; }
  program=$build/kav
fi

# The stages: a label and the function whose inclusive cost is the stage's.
# The first is what runs outside main: start-up (the dynamic loader, where the
# program is linked dynamically) and exit.
labels=("outside main (start-up, exit)" "reading the series" "ordering by time" "uniform resampling"
  "smoothing" "level sets" "centroid optimisation" "restoration" "report (all of it)"
  "  of which: format_real" "console summary")
patterns=(':main \[' 'kav::read_series\(' 'kav::sort_by_time\(float' 'kav::resample_uniform\('
  'kav::smooth_series\(' 'kav::find_level_sets\(' 'kav::optimise_centroids\(' 'kav::restore_signal\('
  'kav::write_report\(' 'kav::format_real\(' 'kav::write_summary\(')

names=()
totals=()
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
  if [ "$status" != 0 ] || ! tail -c 40 "$run/console" | grep -q 'Program KAV executed' ||
    [ ! -s "$run/run.rep" ]; then
    echo "the run of $name did not complete (exit status $status):" >&2
    tail -5 "$run/console" >&2
    exit 1
  fi
  total=$(sed -n 's/^==[0-9]*== Collected : //p' "$run/valgrind.log")
  callgrind_annotate --inclusive=yes --threshold=100 "$run/callgrind.out" 2>/dev/null >"$run/inclusive"
  names+=("$name")
  totals+=("$total")
  points=$(sed -n 's/^ Number of Data Points: *N= *\([0-9]*\).*/\1/p' "$run/run.rep")
  if [ -n "$budget" ] && [ "$points" -ge 512 ] && [ "$total" -gt "$budget" ]; then over=1; fi
done

group() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }

echo "whole runs (callgrind, $program):"
for index in "${!names[@]}"; do
  printf '  %-24s %12s instructions\n' "${names[$index]}" "$(group "${totals[$index]}")"
done
echo

echo "by stage (inclusive):"
printf '  %-30s' ""
for name in "${names[@]}"; do printf ' %19s' "${name:0:19}"; done
echo
for stage in "${!labels[@]}"; do
  printf '  %-30s' "${labels[$stage]}"
  for index in "${!names[@]}"; do
    cost=$(grep -m1 -E "${patterns[$stage]}" "$work/$index/inclusive" | awk '{print $1}')
    if [ "$stage" = 0 ]; then cost=$(group $((${totals[$index]} - ${cost//,/}))); fi
    printf ' %19s' "${cost:-0}"
  done
  echo
done
printf '  %-30s' "whole run"
for index in "${!names[@]}"; do printf ' %19s' "$(group "${totals[$index]}")"; done
echo
echo "  (ordering by time counts both calls: the series and the restored signal)"
echo

echo "top $top functions of ${names[0]} (exclusive):"
callgrind_annotate "$work/0/callgrind.out" 2>/dev/null |
  grep -E '^ *[0-9,]+ +\(' | grep -v 'PROGRAM TOTALS' | head -n "$top" | cut -c1-160

if [ "$over" = 1 ]; then
  echo
  echo "FAIL: a 512-point run is above the budget of $budget instructions"
  exit 1
fi
