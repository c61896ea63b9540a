#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage errors of kav, kav-plot, kav-import and kav-batch with arguments that
# hold bytes a terminal obeys (ESC, BEL, the right-to-left override U+202E):
# each refused, and neither output shows any of them raw. A name met by
# "kav-import *" must not retitle the terminal or reorder the line.
#
# Usage: check_usage_errors.sh KAV KAV-PLOT KAV-IMPORT KAV-BATCH
set -u
export LC_ALL=C
kav=$1 plot=$2 import=$3 batch=$4
failed=0
fail() { echo "FAIL: $*"; failed=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

hostile=$(printf 'x\033]0;owned\007\342\200\256y')
esc=$(printf '\033') bel=$(printf '\007') rlo=$(printf '\342\200\256')

# check LABEL EXPECTED-STATUS PROGRAM ARGUMENTS...: both outputs together,
# standard input empty.
check() {
  local label=$1 expected=$2
  shift 2
  "$@" </dev/null >out 2>err
  local status=$?
  [ "$status" = "$expected" ] || fail "$label: exit status $status, not $expected"
  local output
  output=$(cat out err)
  case "$output" in
    *"$esc"* | *"$bel"* | *"$rlo"*) fail "$label: a control byte shown raw: $(od -c err | head -n 3)" ;;
  esac
  [ -s err ] || fail "$label: no message on standard error"
}
# gnu_form LABEL PROGRAM-NAME: the message of the last check, in two lines.
gnu_form() {
  [ "$(wc -l < err)" = 2 ] && [[ "$(head -n 1 err)" == "$2: "* ]] &&
    [ "$(tail -n 1 err)" = "Try '$2 --help' for more information." ] || fail "$1: not in two lines: $(cat -A err)"
}

check "kav-import unknown option" 2 "$import" "--$hostile" t.csv
check "kav-import --delimiter" 2 "$import" --delimiter "$hostile" t.csv
check "kav-import --delimiter=" 2 "$import" "--delimiter=$hostile" t.csv
gnu_form "kav-import --delimiter=" kav-import
check "kav-import option without value" 2 "$import" t.csv "--columns"
gnu_form "kav-import option without value" kav-import
check "kav-plot unknown option" 2 "$plot" "--$hostile" s.dat
gnu_form "kav-plot unknown option" kav-plot
check "kav-plot too many names" 2 "$plot" s.dat p.svg "$hostile"
gnu_form "kav-plot too many names" kav-plot
for arguments in "--$hostile" "--format $hostile" "--jobs $hostile" "--reports $hostile" "--quiet=$hostile"; do
  # shellcheck disable=SC2086
  check "kav-batch $arguments" 2 "$batch" $arguments s.dat
  gnu_form "kav-batch $arguments" kav-batch
done
# kav has no options but --help and --version: anything else is a name,
# refused in its failure block as the file it cannot open.
printf '\n\n' >replies
"$kav" "$hostile.dat" <replies >out 2>err
output=$(cat out err)
case "$output" in
  *"$esc"* | *"$bel"* | *"$rlo"*) fail "kav: a control byte shown raw" ;;
esac
grep -q 'Error' out || fail "kav: no failure block for a name it cannot open"

[ $failed = 0 ] && echo "usage errors show every control byte escaped: kav, kav-plot, kav-import, kav-batch"
exit $failed
