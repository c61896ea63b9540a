#!/usr/bin/env bash
# Counts the instructions of the whole worst-case run under callgrind: the
# 512-point series whose every interior point lies below both ends (510 level
# sets, 1,020 restored points), from the banner to the closing message with
# the report written. Builds the program in Release first (in its own build
# folder, configured once), then prints the total, the cost of each stage
# (inclusive) and the functions that cost most (exclusive).
#
# Usage: tools/callgrind_worst_case.sh [BUILD_DIR] [TOP] [BUDGET]
#          BUILD_DIR  default build-callgrind (configured as Release if new)
#          TOP        number of functions listed, default 25
#          BUDGET     if given, exit status 1 when the total exceeds it
set -u
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-callgrind}")
top=${2:-25}
budget=${3:-}
series=$repo/examples/worst_case_512.dat
for tool in valgrind callgrind_annotate cmake; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=OFF \
    -DKAV_BUILD_BENCHMARKS=OFF >/dev/null || exit 2
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$build_type" = Release ] || echo "note: $build is configured as '$build_type', not Release" >&2
cmake --build "$build" --target kav -j "$(nproc)" >/dev/null || exit 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && printf '%s\nworst.rep\n' "$series" |
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$build/kav" \
    >"$work/console" 2>"$work/valgrind.log")
status=$?
if [ "$status" != 0 ] || ! tail -c 40 "$work/console" | grep -q 'Program KAV executed' || [ ! -s "$work/worst.rep" ]; then
  echo "the run did not complete (exit status $status):" >&2
  tail -5 "$work/console" >&2
  exit 1
fi

total=$(sed -n 's/^==[0-9]*== Collected : //p' "$work/valgrind.log")
printf 'worst-case run: %s instructions (callgrind, %s)\n\n' "$total" "$build/kav"

# Stages, inclusive of what they call. The dynamic loader runs before main.
echo "by stage (inclusive):"
callgrind_annotate --inclusive=yes --threshold=100 "$work/callgrind.out" 2>/dev/null >"$work/inclusive"
stage() {
  local label=$1 pattern=$2
  local cost
  cost=$(grep -m1 -E "$pattern" "$work/inclusive" | awk '{print $1}')
  printf '  %-34s %12s\n' "$label" "${cost:-0}"
}
stage "start-up (dynamic loader)" ':_dl_start '
stage "reading the series" 'kav::read_series\('
stage "ordering by time" 'kav::sort_by_time\(float'
stage "uniform resampling" 'kav::resample_uniform\('
stage "smoothing" 'kav::smooth_series\('
stage "level sets" 'kav::find_level_sets\('
stage "centroid optimisation" 'kav::optimise_centroids\('
stage "report (all of it)" 'kav::write_report\('
stage "  of which: restoration" 'kav::restore_signal\('
stage "  of which: format_real" 'kav::format_real\('
stage "console summary" 'kav::write_summary\('
echo "  (ordering by time counts both calls: the series and the restored signal)"
echo

echo "top $top functions (exclusive):"
callgrind_annotate "$work/callgrind.out" 2>/dev/null |
  grep -E '^ *[0-9,]+ +\(' | grep -v 'PROGRAM TOTALS' | head -n "$top" | cut -c1-160

total_count=${total//,/}
if [ -n "$budget" ] && [ "$total_count" -gt "$budget" ]; then
  echo
  echo "FAIL: $total instructions, above the budget of $budget"
  exit 1
fi
