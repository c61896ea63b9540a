#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the seed corpus of fuzz_run into fuzz/corpus/run/: whole runs taken
# from the examples and from the golden cases, in the fuzzer's input format
#   console bytes | command-line text | series file name | series file bytes
# An example becomes a run that names it and a report. A golden case gives
# its replies, its arguments joined by blanks, and its first input file as
# the series (a case without one gives an empty series named s.dat). The
# examples and the cases that write or refuse a report come once more with
# existing reports (the input starts with '!').
#
# Usage: bash fuzz/make_run_corpus.sh      (replaces the folder's contents)
set -euo pipefail
# --help: the comment above, without its "#".
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/SPDX-License-Identifier/d;/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
corpus="$repo/fuzz/corpus/run"
rm -rf "$corpus"
mkdir -p "$corpus"

# seed NAME CONSOLE-FILE COMMAND-LINE SERIES-NAME SERIES-FILE
seed() {
  {
    cat "$2"
    printf '|%s|%s|' "$3" "$4"
    if [ -n "$5" ]; then cat "$5"; fi
  } >"$corpus/$1"
}

scratch=$(mktemp)
trap 'rm -f "$scratch"' EXIT

for example in "$repo"/examples/*.dat; do
  name=$(basename "$example" .dat)
  printf '%s.dat\n%s.rep\n' "$name" "$name" >"$scratch"
  seed "example_$name" "$scratch" "" "$name.dat" "$example"
done

for case_dir in "$repo"/tests/golden/cases/*/; do
  name=$(basename "$case_dir")
  command_line=""
  if [ -f "$case_dir/args" ]; then command_line=$(paste -s -d ' ' "$case_dir/args"); fi
  series=""
  if [ -d "$case_dir/input" ]; then series=$(find "$case_dir/input" -maxdepth 1 -type f | sort | head -n 1); fi
  if [ -n "$series" ]; then
    seed "golden_$name" "$case_dir/replies" "$command_line" "$(basename "$series")" "$series"
  else
    seed "golden_$name" "$case_dir/replies" "$command_line" "s.dat" ""
  fi
done
for seed_file in "$corpus"/example_* "$corpus"/golden_report_* "$corpus"/golden_complete_run \
  "$corpus"/golden_overflow "$corpus"/golden_reply_too_long_report "$corpus"/golden_reply_131_characters; do
  [ -f "$seed_file" ] || continue
  { printf '!'; cat "$seed_file"; } >"$corpus/existing_$(basename "$seed_file")"
done
echo "$(ls "$corpus" | wc -l) seeds, $(du -sk "$corpus" | cut -f1) KB in $corpus"
