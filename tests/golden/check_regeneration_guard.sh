#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A regenerated expected output needs a reason: tools/regenerate_golden.sh
# writes nothing without one; with one, it rewrites the outputs that changed
# and records the reason on their ledger lines only; an output changed any
# other way fails golden.ledger, and the golden runner writes nothing unless
# told --write (an inherited environment variable once rewrote every case in
# a test run, which then passed). Run on a scratch copy of the tools, one
# golden case and one real table.
#
# Usage: check_regeneration_guard.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$(realpath "$1") build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

tree=$work/tree
mkdir -p "$tree/tools" "$tree/tests/golden/cases" "$tree/tests/import/tables"
cp "$source_dir/tools/regenerate_golden.sh" "$tree/tools/"
cp "$source_dir"/tests/golden/{run_case.sh,expected_outputs.sh,check_ledger.sh} "$tree/tests/golden/"
cp "$source_dir/tests/import/check_real_tables.sh" "$tree/tests/import/"
cp -a "$source_dir/tests/golden/cases/complete_run" "$tree/tests/golden/cases/run"
cp -a "$source_dir/tests/import/tables/header_line" "$tree/tests/import/tables/table"
export TMPDIR=$work
run_tool() { bash "$tree/tools/regenerate_golden.sh" "$@" > "$work/said" 2>&1; }
snapshot() { (cd "$tree" && find tests -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }
ledger=$tree/tests/golden/expected_outputs.tsv

run_tool --reason "first" "$build" || fail "the first ledger: $(cat "$work/said")"
[ "$(grep -c $'\tfirst$' "$ledger")" = 2 ] || fail "the first ledger lacks its two lines: $(cat "$ledger")"

# No reason, a blank one or one of two lines: status 2, nothing written.
before=$(snapshot)
refused() {
  run_tool "$@"
  local status=$?
  [ $status = 2 ] || fail "'$*': exit status $status, expected 2"
  grep -q '^regenerate_golden.sh: ' "$work/said" || fail "'$*': no message: $(cat "$work/said")"
}
refused "$build"
refused "$build" --reason
refused --reason= "$build"
refused --reason " " "$build"
refused --reason $'two\nlines' "$build"
[ "$(snapshot)" = "$before" ] || fail "a refused regeneration wrote something"

# A changed input: its case's outputs are rewritten and get the reason; the
# table keeps its line.
printf '1 9\r\n2 4\r\n3 1\r\n4 0\r\n5 1\r\n6 4\r\n7 9\r\n' > "$tree/tests/golden/cases/run/input/nine.dat"
table_line=$(grep '^tests/import/tables/table' "$ledger")
run_tool --reason "a seven-pair series" "$build" || fail "regeneration: $(cat "$work/said")"
grep -q $'^tests/golden/cases/run\t[0-9a-f]\\{64\\}\ta seven-pair series$' "$ledger" ||
  fail "the case's line lacks the reason: $(cat "$ledger")"
[ "$(grep '^tests/import/tables/table' "$ledger")" = "$table_line" ] || fail "the unchanged table's line changed"
cmp -s "$tree/tests/golden/cases/run/expected/files/nine.rep" \
  "$source_dir/tests/golden/cases/complete_run/expected/files/nine.rep" && fail "the report was not rewritten"
bash "$tree/tests/golden/check_ledger.sh" "$tree" > /dev/null || fail "the ledger after a regeneration"

# An output changed by hand fails the ledger; the runner keeps it as it is
# whatever the environment says.
printf 'edited\r\n' >> "$tree/tests/golden/cases/run/expected/console"
bash "$tree/tests/golden/check_ledger.sh" "$tree" > "$work/said" && fail "a hand-edited output passed the ledger"
grep -q 'tests/golden/cases/run: its outputs changed without a recorded reason' "$work/said" ||
  fail "the ledger's message: $(cat "$work/said")"
edited=$(snapshot)
KAV_GOLDEN_UPDATE=1 bash "$tree/tests/golden/run_case.sh" "$build/kav" "$tree/tests/golden/cases/run" > /dev/null &&
  fail "the runner passed a case whose console differs"
[ "$(snapshot)" = "$edited" ] || fail "the runner wrote a case without --write"

[ $failed = 0 ] && echo "a regenerated output needs a reason, and is recorded with it"
exit $failed
