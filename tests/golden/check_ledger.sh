#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The expected outputs of every golden case and real table are those the
# ledger tests/golden/expected_outputs.tsv records, with the reason they last
# changed: outputs rewritten without tools/regenerate_golden.sh (by hand, by
# a runner's --write, by a script) fail here until they are recorded with
# a reason, so a regenerated output never passes unexplained.
#
# Usage: check_ledger.sh SOURCE_DIR
set -u
cd "$1" || exit 2
. tests/golden/expected_outputs.sh
failed=0
fail() { echo "FAIL: $*"; failed=1; }

declare -A recorded
while read -r folder digest; do
  [ -n "$folder" ] && recorded[$folder]=$digest
done < <(recorded_digests)

declare -A present
while IFS= read -r folder; do
  present[$folder]=1
  digest=$(outputs_digest "$folder")
  if [ -z "${recorded[$folder]:-}" ]; then
    fail "$folder: its outputs are not in $LEDGER; record them with tools/regenerate_golden.sh --reason TEXT"
  elif [ "${recorded[$folder]}" != "$digest" ]; then
    fail "$folder: its outputs changed without a recorded reason; rewrite them with tools/regenerate_golden.sh --reason TEXT"
  fi
done < <(case_folders)
for folder in "${!recorded[@]}"; do
  [ -n "${present[$folder]:-}" ] || fail "$LEDGER records $folder, which is not a case"
done

[ $failed = 0 ] && echo "every expected output is the one recorded with its reason (${#present[@]} cases)"
exit $failed
