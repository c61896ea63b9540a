#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws every example series with kav-plot and checks each picture: exit
# status 0, one console line naming the picture, the picture under its
# default name (and under a name given), well-formed XML, and no temporary
# file left over. With DOCS-DIR, also checks that every picture of an example
# there (DOCS-DIR/NAME.svg for examples/NAME.dat) is the one the program
# draws now. Exits 77 (skipped) when xmllint is missing, after the other
# checks.
#
# Usage: check_examples.sh KAV-PLOT EXAMPLES-DIR [DOCS-DIR]
set -u
kav_plot=$(realpath "$1")
examples=$(cd "$2" && pwd)
docs_dir=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

have_xmllint=1
command -v xmllint >/dev/null 2>&1 || have_xmllint=0
failed=0
fail() { echo "FAIL: $*"; failed=1; }

check_picture() {  # check_picture SVG
  local svg=$1
  [ -s "$svg" ] || { fail "$svg missing or empty"; return; }
  if [ $have_xmllint = 1 ]; then
    xmllint --noout "$svg" || fail "$svg is not well-formed XML"
  fi
  grep -q '<svg xmlns="http://www.w3.org/2000/svg" width="800" height="790" viewBox="0 0 800 790">' "$svg" ||
    fail "$svg lacks the 800 x 790 svg element"
}

count=0
for series in "$examples"/*.dat; do
  name=$(basename "$series" .dat)
  cp "$series" "$work/$name.dat"
  (cd "$work" && "$kav_plot" "$name.dat" > "$name.console" 2>&1)
  status=$?
  [ $status = 0 ] || fail "$name: exit status $status: $(cat "$work/$name.console")"
  [ "$(cat "$work/$name.console")" = "$(printf 'Picture written to %s\r' "$name.svg")" ] ||
    fail "$name: console: $(cat -A "$work/$name.console")"
  check_picture "$work/$name.svg"
  count=$((count + 1))
done
[ $count -gt 0 ] || fail "no examples in $examples"

# A name given for the picture, in another directory, replacing a file there.
mkdir "$work/pictures"
echo old > "$work/pictures/given.svg"
first=$(ls "$examples"/*.dat | head -n 1)
"$kav_plot" "$first" "$work/pictures/given.svg" > /dev/null || fail "exit status $? with a picture name given"
check_picture "$work/pictures/given.svg"

if [ -n "$docs_dir" ]; then
  docs_count=0
  for docs_picture in "$docs_dir"/*.svg; do
    name=$(basename "$docs_picture" .svg)
    [ -f "$examples/$name.dat" ] || continue
    (cd "$examples/.." && "$kav_plot" "examples/$name.dat" "$work/docs.svg" > /dev/null)
    cmp -s "$work/docs.svg" "$docs_picture" ||
      fail "$docs_picture is out of date: kav-plot examples/$name.dat docs/$name.svg redraws it"
    docs_count=$((docs_count + 1))
  done
  [ $docs_count -gt 0 ] || fail "no pictures of the examples in $docs_dir"
fi

leftovers=$(find "$work" -name '*.kav-tmp*')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

[ $failed = 0 ] || exit 1
if [ $have_xmllint = 0 ]; then
  echo "SKIP: xmllint is not installed (Debian package libxml2-utils); the pictures were not checked as XML"
  exit 77
fi
echo "$count examples drawn and checked"
