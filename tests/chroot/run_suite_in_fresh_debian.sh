#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's test command, word for word, in a fresh minimal Debian 12: a
# debootstrap --variant=minbase bookworm, nothing installed by hand, no LANG
# or other locale variable, no terminal, no standard input, only /proc
# mounted. The prerequisites come from tools/install_prerequisites.sh, as the
# README says; a clone of this repository's HEAD is what is tested.
#
# Usage: tests/chroot/run_suite_in_fresh_debian.sh [CACHE-DIR]
#   CACHE-DIR (default build/fresh-debian) keeps the pristine bootstrap, made
#   once; each run copies it to a scratch root there and removes that after
#   (KEEP=1 keeps it). Needs root, debootstrap, git and the Debian mirror
#   that apt uses here. Not part of CTest: it takes minutes and the network.
#
# Exits with the test command's status, 2 when the chroot cannot be made.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${1:-$repo/build/fresh-debian}
base=$cache/bookworm-minbase

[ "$(id -u)" = 0 ] || { echo "run_suite_in_fresh_debian: needs root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "run_suite_in_fresh_debian: apt-get install debootstrap" >&2; exit 2; }

# The mirror that apt uses here: the first Debian URI of its sources.
mirror=$(sed -n -e 's/^URIs: *\([^ ]*\).*/\1/p' -e 's/^deb  *\(\[[^]]*\] *\)\{0,1\}\([^ ]*\) .*/\2/p' \
  /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null |
  grep -m 1 '/debian/\{0,1\}$' || true)
mirror=${mirror:-http://deb.debian.org/debian}

mkdir -p "$cache"
if [ ! -d "$base" ]; then
  echo "== debootstrap --variant=minbase bookworm from $mirror into $base"
  rm -rf "$base.partial"
  debootstrap --variant=minbase bookworm "$base.partial" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log" >&2; exit 2; }
  mv "$base.partial" "$base"
fi

root=$(mktemp -d -p "$cache" root.XXXXXX)
cleanup() {
  mountpoint -q "$root/proc" && umount "$root/proc"
  [ "${KEEP:-0}" = 1 ] && { echo "kept $root"; return; }
  rm -rf "$root"
}
trap cleanup EXIT
cp -a "$base/." "$root/"
git clone -q "$repo" "$root/root/kav"
echo "== testing $(git -C "$root/root/kav" log -1 --format='%h %s' | cut -c1-72)"
mount -t proc proc "$root/proc"

# The command that follows "Build and pass the tests:" in the README.
command=$(sed -n '/^Build and pass the tests:$/,/^    [^ ]/p' "$repo/README.md" | sed -n 's/^    //p')
[ -n "$command" ] || { echo "run_suite_in_fresh_debian: no test command in README.md" >&2; exit 2; }
echo "== $command"
start=$(date +%s)
status=0
setsid chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  /bin/bash -c "cd /root/kav && $command" </dev/null || status=$?
echo "== status $status after $(($(date +%s) - start)) s"
exit $status
