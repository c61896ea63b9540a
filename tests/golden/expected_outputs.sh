# SPDX-License-Identifier: MIT
# Sourced by tools/regenerate_golden.sh and tests/golden/check_ledger.sh: the
# cases whose expected outputs the ledger tests/golden/expected_outputs.tsv
# guards, and the digest of those outputs.
#   golden cases   tests/golden/cases/NAME     outputs: every file under expected/
#   real tables    tests/import/tables/NAME    outputs: said and series.dat
# Both functions work in the current folder, the top of a source tree.

LEDGER=tests/golden/expected_outputs.tsv

# The case folders, one a line, in the byte order of their names.
case_folders() {
  local folder
  for folder in tests/golden/cases/*/ tests/import/tables/*/; do
    if [ -d "$folder" ]; then printf '%s\n' "${folder%/}"; fi
  done | LC_ALL=C sort
}

# The SHA-256 of a case's outputs, their names included (an output that
# appears or goes changes it too).
outputs_digest() {
  local folder=$1
  (
    cd "$folder" || exit 1
    if [ -d expected ]; then
      find expected -type f -print0
    else
      for name in said series.dat; do
        if [ -f "$name" ]; then printf '%s\0' "$name"; fi
      done
    fi | LC_ALL=C sort -z | xargs -0 -r sha256sum
  ) | sha256sum | cut -c 1-64
}

# The digest the ledger records for every case, as "FOLDER DIGEST" lines.
recorded_digests() {
  [ -f "$LEDGER" ] || return 0
  grep -v '^#' "$LEDGER" | cut -f 1,2 | tr '\t' ' '
}
