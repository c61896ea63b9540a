#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the program under valgrind (memcheck, full leak check) on the 512-point
# example and on runs that fail in the reader, in the analysis and while the
# report file is open. Every run must end with its own exit status and
# valgrind must find no error and no leak.
#
# Usage: tools/valgrind_run.sh [KAV]     (default: build/kav)
#
# valgrind evaluates extended precision in double precision, so the numbers
# it prints may differ in their last digits: only the exit statuses are
# compared. valgrind reports its findings with exit status 99 here, apart
# from the status 1 with which a failing run ends by design.
set -u
# --help: the comment above, without its "#".
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kav=$(realpath "${1:-$repo/build/kav}")
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$repo/examples/noisy_dip_512.dat" "$work/dip.dat"
printf '1 2\r\n3 x4\r\n5 6\r\n' >"$work/bad.dat"
printf '0 1\r\n1 0\r\n1.0000001 1E38\r\n3 1\r\n' >"$work/jump.dat"

rows=(
  # name                 replies                   status
  "512_points            dip.dat|dip.rep           0"
  "bad_value             bad.dat|bad.rep           1"
  "overflow              jump.dat|jump.rep         1"
  "report_on_full_disk   dip.dat|/dev/full         1"
  "missing_series        none.dat|none.rep         1"
)
failed=0
for row in "${rows[@]}"; do
  read -r name replies expected <<<"$row"
  log="$work/$name.valgrind"
  (cd "$work" && printf '%s\n' "${replies//|/$'\n'}" |
    valgrind --error-exitcode=99 --leak-check=full --log-file="$log" "$kav" >"$work/$name.console")
  status=$?
  if [ "$status" != "$expected" ]; then
    echo "FAIL $name: exit status $status, expected $expected (99: valgrind found errors)"
    cat "$log"
    failed=1
  else
    echo "ok   $name: $(grep -o 'ERROR SUMMARY: .*' "$log" | head -n 1)"
  fi
done
exit $failed
