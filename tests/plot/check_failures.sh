#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The ways kav-plot can fail: each prints kav's failure block on standard
# output (or its usage on standard error), exits with its status, and leaves
# neither a picture nor a temporary file behind; a picture that existed
# before stays as it was.
#
# Usage: check_failures.sh KAV-PLOT EXAMPLES-DIR
set -u
kav_plot=$(realpath "$1")
examples=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

crlf() { printf '%s\r\n' "$@"; }
crlf '1 2' '2 1' > two_pairs.dat
crlf '1 1' '2 2' '3 3' '4 4' '5 5' > rising.dat
crlf '1 0' '2 1' '3 3' '4 1' '5 0' > peak.dat
crlf '0 1' '1 0' '1.0000001 3E38' '3 1' > jump.dat
printf '1 16\n2 9\n3 4\n4 9\n5 16\n' > lf_ends.dat
crlf '1 16' '2 9' 'x 4' '4 9' '5 16' > bad_value.dat
cp "$examples/nine_pairs.dat" good.dat
cp "$examples/noisy_dip_512.dat" big.dat
mkdir a_directory

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# expect_block CASE MESSAGE CODE-LINE PICTURE -- ARGUMENTS...
# MESSAGE is the "? Error: " line without that prefix; CODE-LINE the line
# after it ("" when the block has none).
expect_block() {
  local case=$1 message=$2 code_line=$3 picture=$4
  shift 5
  "$kav_plot" "$@" > "$case.out" 2> "$case.err"
  local status=$?
  [ $status = 1 ] || fail "$case: exit status $status, expected 1"
  local expected
  expected=$(printf '\r\n? Error: %s\r\n' "$message")
  [ -n "$code_line" ] && expected+=$(printf '\n%s\r' "$code_line")
  local shown
  shown=$(head -n "$([ -n "$code_line" ] && echo 3 || echo 2)" "$case.out")
  [ "$shown" = "$expected" ] || fail "$case: block differs:$(printf '\n')$(cat -A "$case.out")"
  [ -s "$case.err" ] && fail "$case: unexpected standard error: $(cat "$case.err")"
  if [ "$picture" != - ] && [ -e "$picture" ]; then fail "$case: $picture exists"; fi
}

# expect_drawn CASE MESSAGE CODE-LINE PICTURE PAIRS HINT -- ARGUMENTS...: a
# series that was read but failed its analysis fails as above, and its
# picture shows its PAIRS points with MESSAGE in the title (and the HINT
# sentence, or none for "").
expect_drawn() {
  local case=$1 message=$2 code_line=$3 picture=$4 pairs=$5 hint=$6
  shift 6
  expect_block "$case" "$message" "$code_line" - "$@"
  [ -s "$picture" ] || { fail "$case: no picture $picture"; return; }
  grep -q "<title>KAV: .*: $message</title>" "$picture" || fail "$case: the title lacks the failure"
  [ "$(grep -c '<circle class="point"' "$picture")" = "$pairs" ] || fail "$case: not $pairs points drawn"
  if [ -n "$hint" ]; then
    grep -q "id=\"hint\"[^>]*>$hint<" "$picture" || fail "$case: no hint '$hint'"
  elif grep -q 'id="hint"' "$picture"; then
    fail "$case: a hint where none belongs"
  fi
  grep -q "^Picture written to $picture" "$case.out" || fail "$case: the picture is not announced"
  command -v xmllint > /dev/null && ! xmllint --noout "$picture" 2> /dev/null && fail "$case: not well-formed"
}

expect_block missing_file "File not found error in file nope.dat" "  Error Code 1032, Status  000A" \
  nope.svg -- nope.dat
expect_block missing_directory "File not found error in file no/such.dat" "  Error Code 1033, Status  000A" \
  no/such.svg -- no/such.dat
expect_block directory "Protected file error in file a_directory" "  Error Code 1035, Status  000B" \
  a_directory.svg -- a_directory
expect_block lf_line_ends "Data format error in file lf_ends.dat" "  Error Code 1236, Status  000E" \
  lf_ends.svg -- lf_ends.dat
expect_block bad_value "Data format error in file bad_value.dat" "  Error Code 1236, Status  000E" \
  bad_value.svg -- bad_value.dat
expect_drawn too_few_points "Too few data points: N=2, at least 3 are needed" "" two_pairs.svg 2 "" -- two_pairs.dat
expect_drawn no_level_set \
  "No level set: no interior point of the smoothed signal lies at or below both of its ends" "" \
  rising.svg 5 "" -- rising.dat
expect_drawn peak "No level set: no interior point of the smoothed signal lies at or below both of its ends" "" \
  peak.svg 5 "The series has a peak, not a dip: negate x to find where it is highest." -- peak.dat
expect_drawn overflow "REAL math overflow" "  Error Code 2101" jump.svg 4 "" -- jump.dat
expect_block picture_directory_missing "File not found error in file no/out.svg" \
  "  Error Code 1033, Status  000A" no/out.svg -- good.dat no/out.svg
expect_block picture_is_directory "Protected file error in file a_directory" "  Error Code 1035, Status  000B" \
  - -- good.dat a_directory
[ -d a_directory ] || fail "picture_is_directory: the directory is gone"

# The picture may not take the place of the series, by any name.
cp good.dat before.dat
expect_block picture_is_series "Protected file error in file ./good.dat" "  Error Code 1035, Status  000B" \
  - -- good.dat ./good.dat
cmp -s good.dat before.dat || fail "picture_is_series: the series file changed"

# A refused series draws its picture only where no file stands: never over
# an old picture, nor over the series itself. Then its block is the only
# output.
echo old > kept.svg
expect_block refused_keeps_picture "Too few data points: N=2, at least 3 are needed" "" - -- two_pairs.dat kept.svg
[ "$(cat kept.svg)" = old ] || fail "refused_keeps_picture: the old picture was replaced"
[ "$(wc -l < refused_keeps_picture.out)" = 2 ] ||
  fail "refused_keeps_picture: more than its block: $(cat -A refused_keeps_picture.out)"
cp two_pairs.dat two_pairs.before
expect_block refused_onto_series "Too few data points: N=2, at least 3 are needed" "" - -- two_pairs.dat ./two_pairs.dat
cmp -s two_pairs.dat two_pairs.before || fail "refused_onto_series: the series file changed"
[ "$(wc -l < refused_onto_series.out)" = 2 ] || fail "refused_onto_series: more than its block: $(cat -A refused_onto_series.out)"

# Writing fails half-way (a file-size limit of 4 KiB, below the picture's
# size): no partial picture, the old one kept.
echo old > big.svg
(ulimit -f 4 && exec "$kav_plot" big.dat big.svg) > size_limit.out 2>&1
status=$?
[ $status = 1 ] || fail "size_limit: exit status $status, expected 1"
grep -q "? Error: .* error in file big.svg" size_limit.out || fail "size_limit: no block: $(cat size_limit.out)"
[ "$(cat big.svg)" = old ] || fail "size_limit: the existing picture changed"

# A limit the picture of the series passes (64 KiB) but not the picture of
# the analysis: the failure is the picture's, and nothing is drawn in its
# place; the old picture stays and no line says a picture was written.
(ulimit -f 64 && exec "$kav_plot" big.dat big.svg) > size_limit_64.out 2>&1
status=$?
[ $status = 1 ] || fail "size_limit_64: exit status $status, expected 1"
grep -q "? Error: File system error in file big.svg" size_limit_64.out || fail "size_limit_64: $(cat size_limit_64.out)"
grep -q "Picture written" size_limit_64.out && fail "size_limit_64: a picture is announced: $(cat size_limit_64.out)"
[ "$(cat big.svg)" = old ] || fail "size_limit_64: the existing picture changed"

# The console fails once the picture is in place: the run fails, and the
# picture of the analysis stays (nothing drawn over it). A private full
# device plays the console where one can be made.
if mknod console_full c 1 7 2> /dev/null; then
  "$kav_plot" good.dat console.svg > console_full 2> console_full.err
  status=$?
  [ $status = 1 ] || fail "console_full: exit status $status, expected 1"
  grep -q 'id="legend-to"' console.svg || fail "console_full: not the picture of the analysis"
  grep -q "<title>KAV: .*: " console.svg && fail "console_full: a failure drawn over the picture"
fi

# Usage: help on standard output with status 0; a wrong command line gets
# what is wrong and where help is on standard error, status 2, and draws
# nothing.
for help in -h --help; do
  out=$("$kav_plot" "$help" 2>/dev/null)
  status=$?
  [ $status = 0 ] && [[ "$out" == Usage:* ]] || fail "$help: status $status, output: $out"
done
expect_usage_error() {  # expect_usage_error MESSAGE ARGUMENTS...
  local message=$1
  shift
  "$kav_plot" "$@" > usage.out 2> usage.err
  local status=$?
  [ $status = 2 ] || fail "arguments '$*': exit status $status, expected 2"
  [ -s usage.out ] && fail "arguments '$*': output on standard output"
  [ "$(cat usage.err)" = "$(printf "kav-plot: %s\nTry 'kav-plot --help' for more information." "$message")" ] ||
    fail "arguments '$*': standard error: $(cat usage.err)"
}
expect_usage_error "no series named"
expect_usage_error "too many names: SERIES and OUT.svg at most" good.dat one.svg two.svg
expect_usage_error "unknown option '-x'" -x good.dat
expect_usage_error "option '--t-label' needs a value" good.dat --t-label
[ -e good.svg ] && fail "a usage error drew good.svg"

leftovers=$(find . -name '*.kav-tmp*')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
exit $failed
