#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# --help, -h and --version of kav, kav-plot, kav-import and kav-dips: the usage text or
# "NAME VERSION" on standard output, nothing on standard error, exit status
# 0, no banner and no reading of standard input. kav's exact bytes are golden
# cases; here the other programs are held to the same rules.
#
# Usage: check_information_options.sh VERSION KAV KAV-PLOT KAV-IMPORT [KAV-DIPS]
set -u
version=$1
shift
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Standard input that never ends: a FIFO held open for writing by this
# script. A program that reads it waits until the timeout.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/input"
exec 3<> "$work/input"

for program in "$@"; do
  name=$(basename "$program")
  for option in --help -h --version; do
    out=$(timeout 60 "$program" "$option" <&3 2> "$work/err")
    status=$?
    err=$(cat "$work/err")
    [ $status = 0 ] || fail "$name $option: exit status $status"
    [ -z "$err" ] || fail "$name $option: standard error: $err"
    case "$out" in *"====="*) fail "$name $option: the banner was shown" ;; esac
    if [ "$option" = --version ]; then
      [ "$out" = "$name $version" ] || fail "$name --version: [$out]"
    else
      case "$out" in "Usage: $name "*) ;; *) fail "$name $option: no usage text: [${out:0:60}]" ;; esac
    fi
  done
done
[ $failed = 0 ] && echo "--help, -h and --version as expected for: $*"
exit $failed
