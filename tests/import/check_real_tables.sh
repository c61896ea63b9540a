#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kav-import on tables exported the way instruments, loggers and pandas write
# them, one case to a folder of tables/:
#   the table        its one file (or, named in table_of, another case's)
#   arguments        the options, if any
#   said             exactly what kav-import says (standard output, then
#                    standard error)
#   series.dat       the series file it writes, byte for byte; where there is
#                    none, the table is refused: exit status 1, no series file
#
# Usage: check_real_tables.sh KAV-IMPORT [CASE-FOLDER]
#   With --write, the outputs of every case are written into its folder:
#   tools/regenerate_golden.sh does so and records the reason, without which
#   golden.ledger fails.
set -u
write=0
if [ "${1:-}" = --write ]; then write=1; shift; fi
kav_import=$(realpath "$1")
cases=$(realpath "${2:-$(dirname "$0")/tables}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() { echo "FAIL: $*"; failed=1; }

table_of() {
  local folder=$1
  [ -f "$folder/table_of" ] && folder="$cases/$(cat "$folder/table_of")"
  find "$folder" -maxdepth 1 -type f ! -name arguments ! -name said ! -name series.dat ! -name table_of | head -n 1
}

for folder in "$cases"/*/; do
  folder=${folder%/}
  name=$(basename "$folder")
  table=$(table_of "$folder")
  [ -n "$table" ] || { fail "$name: no table"; continue; }
  rm -rf "${work:?}"/*
  cp "$table" "$work/"
  read -r -a arguments < <(cat "$folder/arguments" 2>/dev/null; echo)
  said=$(cd "$work" && "$kav_import" "${arguments[@]}" "$(basename "$table")" series.dat 2>&1)
  status=$?
  if [ $write = 1 ]; then
    printf '%s\n' "$said" > "$folder/said"
    rm -f "$folder/series.dat"
    [ $status = 0 ] && cp "$work/series.dat" "$folder/series.dat"
    continue
  fi
  [ "$said" = "$(cat "$folder/said")" ] || fail "$name: said [$said], expected [$(cat "$folder/said")]"
  if [ -f "$folder/series.dat" ]; then
    [ $status = 0 ] || fail "$name: exit status $status"
    cmp -s "$work/series.dat" "$folder/series.dat" || fail "$name: series.dat differs"
  else
    [ $status = 1 ] || fail "$name: exit status $status, expected a refusal (1)"
    [ ! -e "$work/series.dat" ] || fail "$name: refused, yet series.dat written"
  fi
done

[ $failed = 0 ] && echo "kav-import: every real table as expected"
exit $failed
