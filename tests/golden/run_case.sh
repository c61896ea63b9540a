#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one golden case: the program, started in a scratch folder holding the
# case's input files, with the case's replies on standard input, must give
# exactly the expected console bytes, exit status and files.
#
# A case folder holds:
#   replies        the bytes given on standard input
#   args           (optional) the command-line arguments, one per line
#   input/         (optional) files copied into the scratch folder first
#   expected/console   the exact standard output
#   expected/status    the exit status
#   expected/stderr    (optional) the exact standard error
#   expected/files/    (optional) files that must exist afterwards, byte for byte
#   expected/absent    (optional) names of files that must not exist afterwards
#
# Usage: run_case.sh [--write] KAV CASE-FOLDER
#   --write rewrites the expected console, status and files from the run
#   instead. Only tools/regenerate_golden.sh passes it, which records the
#   reason in tests/golden/expected_outputs.tsv; outputs rewritten without it
#   fail golden.ledger.
set -u
write=0
if [ "${1:-}" = --write ]; then write=1; shift; fi
kav=$1
case_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -d "$case_dir/input" ]; then cp -a "$case_dir/input/." "$work/"; fi
args=()
if [ -f "$case_dir/args" ]; then mapfile -t args < "$case_dir/args"; fi
(cd "$work" && "$kav" "${args[@]}" < "$case_dir/replies" > "$work/.console" 2> "$work/.stderr")
status=$?
if [ $write = 1 ]; then
  mkdir -p "$case_dir/expected"
  cp "$work/.console" "$case_dir/expected/console"
  echo "$status" > "$case_dir/expected/status"
  if [ -f "$case_dir/expected/stderr" ]; then cp "$work/.stderr" "$case_dir/expected/stderr"; fi
  if [ -d "$case_dir/expected/files" ]; then
    (cd "$case_dir/expected/files" && find . -type f) | while read -r name; do
      cp "$work/$name" "$case_dir/expected/files/$name"
    done
  fi
  exit 0
fi
failed=0
if ! cmp -s "$work/.console" "$case_dir/expected/console"; then
  echo "console differs:"; diff <(cat -A "$case_dir/expected/console") <(cat -A "$work/.console") | head -40
  failed=1
fi
if [ -f "$case_dir/expected/stderr" ] && ! cmp -s "$work/.stderr" "$case_dir/expected/stderr"; then
  echo "standard error differs:"; diff <(cat -A "$case_dir/expected/stderr") <(cat -A "$work/.stderr") | head -40
  failed=1
fi
expected_status=$(cat "$case_dir/expected/status")
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; failed=1
fi
if [ -d "$case_dir/expected/files" ]; then
  while read -r name; do
    f="$case_dir/expected/files/$name"
    if [ ! -f "$work/$name" ]; then echo "missing file $name"; failed=1; continue; fi
    if ! cmp -s "$work/$name" "$f"; then
      echo "file $name differs:"; diff <(cat -A "$f") <(cat -A "$work/$name") | head -40; failed=1
    fi
  done < <(cd "$case_dir/expected/files" && find . -type f)
fi
if [ -f "$case_dir/expected/absent" ]; then
  while read -r name; do
    [ -z "$name" ] && continue
    if [ -e "$work/$name" ]; then echo "file $name must not exist"; failed=1; fi
  done < "$case_dir/expected/absent"
fi
exit $failed
