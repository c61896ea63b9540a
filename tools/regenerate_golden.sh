#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Rewrites the expected outputs of the golden cases (tests/golden/cases, from
# kav) and of the real tables (tests/import/tables, from kav-import) with what
# the programs of a build give now, and records why: each case whose outputs
# changed gets the line
#   FOLDER <tab> DIGEST <tab> REASON
# in the ledger tests/golden/expected_outputs.tsv, so that the rewritten
# files and their reason show in one diff (give the reason in the commit
# message too). Cases whose outputs stay as they were keep their line.
# golden.ledger fails while any case's outputs differ from their line.
#
# Usage: tools/regenerate_golden.sh --reason TEXT [BUILD_DIR]
#   BUILD_DIR (default: build) holds kav and kav-import. Without a reason
#   (one line of text), nothing is written and the exit status is 2.
set -euo pipefail

usage() {
  echo "regenerate_golden.sh: $1" >&2
  echo "Usage: tools/regenerate_golden.sh --reason TEXT [BUILD_DIR]" >&2
  exit 2
}

reason=
build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --reason) [ $# -ge 2 ] || usage "--reason needs its text"; reason=$2; shift 2 ;;
    --reason=*) reason=${1#--reason=}; shift ;;
    -*) usage "unknown option '$1'" ;;
    *) build=$1; shift ;;
  esac
done
[[ "$reason" =~ [^[:space:]] ]] || usage "a regenerated output needs a reason: --reason TEXT"
[[ "$reason" != *$'\t'* && "$reason" != *$'\n'* ]] || usage "the reason is one line without tabs"
build=$(cd "$build" && pwd) || usage "no build folder $build"
for program in kav kav-import; do
  [ -x "$build/$program" ] || usage "no $program in $build"
done

cd "$(dirname "$0")/.."
. tests/golden/expected_outputs.sh

declare -A line_of
if [ -f "$LEDGER" ]; then
  while IFS= read -r line; do
    [[ -z "$line" || "$line" == '#'* ]] && continue
    line_of[${line%%$'\t'*}]=$line
  done < "$LEDGER"
fi

for folder in tests/golden/cases/*/; do
  bash tests/golden/run_case.sh --write "$build/kav" "$(pwd)/${folder%/}"
done
bash tests/import/check_real_tables.sh --write "$build/kav-import" > /dev/null

changed=()
while IFS= read -r folder; do
  digest=$(outputs_digest "$folder")
  recorded=${line_of[$folder]:-}
  recorded_digest=$(printf '%s' "$recorded" | cut -f 2)
  if [ "$digest" != "$recorded_digest" ]; then
    line_of[$folder]="$folder"$'\t'"$digest"$'\t'"$reason"
    changed+=("$folder")
  fi
done < <(case_folders)

{
  echo "# The expected outputs of every golden case and real table: folder, SHA-256 of its"
  echo "# outputs (tests/golden/expected_outputs.sh), and why they last changed."
  echo "# Written by tools/regenerate_golden.sh; checked by golden.ledger."
  while IFS= read -r folder; do printf '%s\n' "${line_of[$folder]}"; done < <(case_folders)
} > "$LEDGER.new"
mv "$LEDGER.new" "$LEDGER"

if [ ${#changed[@]} = 0 ]; then
  echo "no expected output changed"
else
  printf 'cases whose outputs are new or changed, recorded with the reason in %s:\n' "$LEDGER"
  printf '  %s\n' "${changed[@]}"
  echo "review them (git diff) and give the reason in the commit message"
fi
