#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws series with kav-plot, renders each picture to PNG with rsvg-convert
# (Debian package librsvg2-bin) or else headless Chromium, and checks the
# pixels with check_render.py: not blank, To, To(.5) and the band visible in
# the zoom, and a long series name shortened before the page's edge. Exits 77
# (skipped) when neither renderer is installed.
#
# Usage: render_png.sh KAV-PLOT EXAMPLES-DIR
set -u
kav_plot=$(realpath "$1")
examples=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

rsvg=$(command -v rsvg-convert || true)
browser=$(command -v chromium || command -v chromium-browser || true)
python=$(command -v python3 || true)
if [ -z "$python" ]; then
  echo "SKIP: python3 is not installed; the rendered pixels cannot be checked"
  exit 77
fi
if [ -z "$rsvg" ] && [ -z "$browser" ]; then
  echo "SKIP: no SVG renderer: install librsvg2-bin (rsvg-convert) or chromium"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

render() {  # render SVG PNG
  if [ -n "$rsvg" ]; then
    "$rsvg" --background-color=white "$1" -o "$2"
    return
  fi
  local options=(--headless --disable-gpu --no-first-run --disable-background-networking
    --user-data-dir="$work/profile" --screenshot="$2" --window-size=800,790 --hide-scrollbars)
  # Chromium's sandbox refuses to run as root.
  [ "$(id -u)" = 0 ] && options+=(--no-sandbox)
  timeout 120 "$browser" "${options[@]}" "file://$1" > "$work/browser.log" 2>&1
}

check() {  # check SERIES [check_render options]
  local series=$1 name
  shift
  name=$(basename "$series" .dat)
  "$kav_plot" "$series" "$work/$name.svg" > /dev/null || { echo "FAIL: kav-plot $series: status $?"; failed=1; return; }
  render "$work/$name.svg" "$work/$name.png"
  if [ ! -s "$work/$name.png" ]; then
    echo "FAIL: $name: no PNG"
    [ -f "$work/browser.log" ] && cat "$work/browser.log"
    failed=1
    return
  fi
  "$python" "$here/check_render.py" "$work/$name.svg" "$work/$name.png" "$@" || failed=1
}

check "$examples/nine_pairs.dat"
check "$examples/noisy_dip_512.dat"
# A name far too long for the title line: wide letters, within the 96
# characters a name may have.
long="$work/$(printf 'W%.0s' $(seq 40))_$(printf 'M%.0s' $(seq 30)).dat"
cp "$examples/nine_pairs.dat" "$long"
check "$long" --title-fits

echo "renderer: ${rsvg:-$browser}"
exit $failed
