#!/usr/bin/env bash
# Draws a series with kav-plot and renders the picture with headless
# Chromium: the PNG must come out and not be empty. Exits 77 (skipped) when
# Chromium is not installed.
#
# Usage: render_png.sh KAV-PLOT SERIES
set -u
kav_plot=$(realpath "$1")
series=$2

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "SKIP: chromium is not installed (Debian package chromium)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$kav_plot" "$series" "$work/picture.svg" || { echo "FAIL: kav-plot exit status $?"; exit 1; }

options=(--headless --disable-gpu --no-first-run --disable-background-networking
  --user-data-dir="$work/profile" --screenshot="$work/picture.png" --window-size=800,500)
# Chromium's sandbox refuses to run as root.
[ "$(id -u)" = 0 ] && options+=(--no-sandbox)
timeout 120 "$browser" "${options[@]}" "file://$work/picture.svg" > "$work/browser.log" 2>&1
status=$?
if [ ! -s "$work/picture.png" ]; then
  echo "FAIL: no PNG (chromium exit status $status)"
  cat "$work/browser.log"
  exit 1
fi
echo "rendered $(stat -c %s "$work/picture.png") bytes of PNG"
