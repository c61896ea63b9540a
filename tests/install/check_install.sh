#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install into a scratch prefix: the programs, their manual pages,
# the examples the pages use and the licence, and the manual page's example
# run from there.
#
# Usage: check_install.sh BUILD-DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" > "$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; exit 1; }
for file in bin/kav bin/kav-plot bin/kav-import bin/kav-batch bin/kav-dips share/man/man1/kav.1 share/man/man1/kav-plot.1 \
  share/man/man1/kav-import.1 share/man/man1/kav-batch.1 share/man/man1/kav-dips.1 share/kav/examples/nine_pairs.dat share/doc/kav/copyright; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done

# kav(1)'s example: the installed example copied and analysed.
cd "$prefix"
cp share/kav/examples/nine_pairs.dat .
printf '\n\n' | bin/kav nine_pairs.dat nine_pairs.rep > console.txt
grep -q 'To=         5.0011710' console.txt || fail "the manual page's example does not give To = 5.0011710"
[ -s nine_pairs.rep ] || fail "no report"
[ $failed = 0 ] && echo "installed: programs, manual pages, examples, licence"
exit $failed
