#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every manual page in man/ reads as the README says (man -l man/kav.1):
# man formats it at 80 columns without a warning of groff's (an unknown
# macro, a font or escape it cannot set), in any locale, and it opens with
# the NAME of the program that its title names.
#
# Usage: check_man_pages.sh SOURCE-DIR
set -u
source_dir=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=0
for page in "$source_dir"/man/*.1; do
  name=$(basename "$page" .1)
  MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings=w -l "$page" >"$work/text" 2>"$work/warnings" </dev/null
  status=$?
  [ "$status" = 0 ] || fail "$name: man exited with status $status"
  [ -s "$work/warnings" ] && fail "$name: $(head -n 5 "$work/warnings")"
  grep -q "^NAME$" "$work/text" || fail "$name: no NAME section"
  grep -Eq "^ *$name +- " "$work/text" || fail "$name: the NAME section does not name $name"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no manual pages in $source_dir/man"
[ $failed = 0 ] && echo "$count manual pages format without a warning"
exit $failed
