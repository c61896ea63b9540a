#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package, as a packager builds it and a user installs it:
#   1. a build on the shared runtimes (-DKAV_STATIC=OFF) and its package,
#      cpack -G DEB: kav_VERSION_amd64.deb;
#   2. that build's programs give the same bytes as the statically linked
#      ones of BUILD-DIR: every golden case, and kav, kav-plot and kav-batch
#      on every example;
#   3. a fresh minimal Debian 12 (debootstrap --variant=minbase bookworm,
#      from the mirror apt uses here), the package installed into it with
#      apt-get install ./kav_VERSION_amd64.deb, its dependencies and
#      recommendations from the mirror; in it: kav --version, a whole run on
#      a shipped example (the same bytes as the host's), man kav,
#      python3 -c 'import kav' with an analysis (the same report as the
#      host's), and the README's C++ example through find_package(kav) and
#      through pkg-config --static.
# The chroot's base system is kept as a tarball in the work folder, so that a
# second run does not bootstrap again. Nothing is mounted into the chroot:
# apt-get, dpkg, man, python3 and the compiler need neither /proc nor /sys
# there (its /dev holds the nodes debootstrap made). Needs root, debootstrap
# and dpkg-dev (tools/install_prerequisites.sh ci), and the network to the
# mirror: .ci/run runs it, the everyday ctest run does not.
#
# Usage: check_debian_package.sh SOURCE-DIR BUILD-DIR [WORK-DIR]
#   WORK-DIR  default BUILD-DIR/debian-package
# KAV_DEBIAN_MIRROR names another mirror.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
reference=$(cd "$2" && pwd)
work=${3:-$reference/debian-package}
mkdir -p "$work"
work=$(cd "$work" && pwd)
root=$work/root
failed=0
fail() { echo "FAIL: $*"; failed=1; }
[ "$(id -u)" = 0 ] || { echo "check_debian_package: needs root (debootstrap, chroot)"; exit 1; }
for tool in debootstrap dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || { echo "check_debian_package: no $tool (tools/install_prerequisites.sh ci)"; exit 1; }
done
for program in kav kav-plot kav-batch; do
  [ -x "$reference/$program" ] || { echo "check_debian_package: no $reference/$program: build BUILD-DIR first"; exit 1; }
done
version=$(sed -n 's/^project(kav .*VERSION \([0-9.]*\)).*/\1/p' "$source_dir/CMakeLists.txt")
started=$SECONDS

echo "== the build on the shared runtimes and its package"
shared=$work/build-shared
cmake -S "$source_dir" -B "$shared" -DCMAKE_BUILD_TYPE=Release -DKAV_STATIC=OFF -DKAV_BUILD_TESTS=OFF \
  -DKAV_BUILD_BENCHMARKS=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$shared" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; exit 1; }
rm -f "$shared"/kav_*.deb
(cd "$shared" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
package=$shared/kav_${version}_amd64.deb
[ -f "$package" ] || { echo "FAIL: cpack made no $(basename "$package")"; ls "$shared"/*.deb; exit 1; }
dpkg-deb --field "$package" Depends Recommends | tee "$work/fields.txt"
# The libraries found by dpkg-shlibdeps, and the Python part's own.
for needed in 'libstdc++6 ' 'zlib1g ' 'python3 (>= ' 'python3-numpy' 'Recommends: man-db'; do
  grep -qF "$needed" "$work/fields.txt" || fail "the package does not declare $needed"
done
contents=$(dpkg-deb --contents "$package" | awk '{print $6}')
for file in bin/kav bin/kav-plot bin/kav-import bin/kav-batch bin/kav-dips share/man/man1/kav.1 share/man/man1/kav-plot.1 \
  share/man/man1/kav-import.1 share/man/man1/kav-batch.1 share/man/man1/kav-dips.1 include/kav/kav.h include/kav/assessment.h \
  include/kav/types.h lib/libkav.a lib/cmake/kav/kavConfig.cmake lib/pkgconfig/kav.pc lib/python3/dist-packages/kav/__init__.py \
  share/kav/examples/nine_pairs.dat share/doc/kav/copyright; do
  grep -qx "\./usr/$file" <<<"$contents" || fail "not in the package: /usr/$file"
done
for program in kav kav-batch; do
  grep -q 'NEEDED.*libstdc++' <(readelf -d "$shared/$program") || fail "$program of -DKAV_STATIC=OFF is not linked to libstdc++.so"
done
# zlib is kav-import's alone (gzip tables); kav needs only the C++ runtime.
grep -q 'NEEDED.*libz\.so' <(readelf -d "$shared/kav-import") || fail "kav-import of -DKAV_STATIC=OFF is not linked to libz.so"
! grep -q 'NEEDED.*libz\.so' <(readelf -d "$shared/kav") || fail "kav is linked to libz.so"

echo "== the same bytes from the programs on the shared runtimes as from the static ones"
cases=0
for case_dir in "$source_dir"/tests/golden/cases/*/; do
  out=$(bash "$source_dir/tests/golden/run_case.sh" "$shared/kav" "${case_dir%/}" 2>&1) ||
    fail "golden case $(basename "$case_dir") on the shared runtimes: $out"
  cases=$((cases + 1))
done
compare=$work/compare
rm -rf "$compare"
for build in static shared; do
  program_dir=$reference
  [ $build = static ] || program_dir=$shared
  mkdir -p "$compare/$build"
  cp "$source_dir"/examples/*.dat "$compare/$build/"
  (
    cd "$compare/$build"
    for series in *.dat; do
      printf '%s\n%s\n' "$series" "${series%.dat}.rep" | "$program_dir/kav" >"${series%.dat}.console" 2>&1 || true
      "$program_dir/kav-plot" "$series" >"${series%.dat}.plot" 2>&1 || true
    done
    mkdir batch-reports
    "$program_dir/kav-batch" --quiet --jobs 2 --reports batch-reports ./*.dat >batch.tsv 2>&1 || true
  )
done
# (Each program did its work: a report for every example from kav and from kav-batch.)
examples=$(find "$source_dir/examples" -name '*.dat' | wc -l)
for reports in "$compare"/static/*.rep "$compare"/static/batch-reports/*.rep; do echo "$reports"; done | wc -l |
  grep -qx "$((2 * examples))" || fail "not every example gave a report: $(ls -R "$compare/static")"
if ! diff -r "$compare/static" "$compare/shared" >"$work/compare.diff"; then
  head -n 40 "$work/compare.diff"
  fail "the programs on the shared runtimes wrote other bytes than the static ones"
fi
echo "$cases golden cases and $(find "$compare/static" -type f ! -name '*.dat' | wc -l) outputs of the examples alike"

echo "== a fresh minimal Debian 12"
mirror=${KAV_DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
  # The mirror apt uses here: the first Debian one in its sources.
  mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '$1 == "URIs:" && $2 ~ /\/debian\/?$/ {print $2; exit}')
fi
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
  mirror=$(awk '$1 == "deb" && $3 == "bookworm" {print $2; exit}' /etc/apt/sources.list)
fi
mirror=${mirror:-http://deb.debian.org/debian}
base=$work/bookworm-minbase.tar.gz
if [ ! -f "$base" ]; then
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log"; exit 1; }
  tar -C "$root" -czf "$base.part" . && mv "$base.part" "$base"
  echo "bootstrapped from $mirror in $((SECONDS - started)) s since the start; kept as $base"
fi
rm -rf "$root"
mkdir -p "$root"
tar -C "$root" -xzf "$base"
# The host's name servers, where it names any.
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
cp "$package" "$root/tmp/"
cp "$source_dir/examples/nine_pairs.dat" "$root/tmp/"
bash "$source_dir/tests/consumer/readme_example.sh" "$source_dir/README.md" "Use from C++" cmake >"$root/tmp/CMakeLists.txt"
bash "$source_dir/tests/consumer/readme_example.sh" "$source_dir/README.md" "Use from C++" cpp >"$root/tmp/dip.cpp"
# The host's bytes to compare with: a whole run and the Python module's report.
rm -rf "$work/host" && mkdir "$work/host" && cp "$source_dir/examples/nine_pairs.dat" "$work/host/"
(cd "$work/host" && printf 'nine_pairs.dat\nnine_pairs.rep\n' | "$reference/kav" >"$work/host.console" 2>&1 || true)
PYTHONPATH=$reference/python /usr/bin/python3 -c \
  'import kav, sys; print(kav.analyse(*kav.read_series(sys.argv[1])).report(), end="")' \
  "$source_dir/examples/nine_pairs.dat" >"$work/host.report"
in_chroot() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive \
    /bin/bash -euo pipefail -c "$1"
}
echo "== apt-get install ./$(basename "$package") in it"
# The mirror may be a dated snapshot, whose index is past its Valid-Until.
in_chroot "apt-get -o Acquire::Check-Valid-Until=false update -qq && apt-get install -y -qq ./tmp/$(basename "$package")" \
  >"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log"; exit 1; }
echo "installed with its dependencies in $((SECONDS - started)) s since the start"

got=$(in_chroot 'kav --version' 2>&1) || true
[ "$got" = "kav $version" ] || fail "kav --version printed '$got'"
in_chroot 'cd /tmp && printf "nine_pairs.dat\nnine_pairs.rep\n" | kav' >"$work/chroot.console" 2>&1 || true
cmp -s "$work/chroot.console" "$work/host.console" || fail "kav in the chroot printed other bytes than on the host"
cmp -s "$root/tmp/nine_pairs.rep" "$work/host/nine_pairs.rep" || fail "kav in the chroot wrote another report"
in_chroot 'man -P cat kav' >"$work/man.txt" 2>&1 || fail "man kav: $(head -n 3 "$work/man.txt")"
grep -q 'kav - estimate the lowest point' "$work/man.txt" || fail "man kav shows no NAME line: $(head -n 5 "$work/man.txt")"
in_chroot 'cd /tmp && python3 -c "import kav, sys; print(kav.analyse(*kav.read_series(sys.argv[1])).report(), end=\"\")" nine_pairs.dat' \
  >"$work/chroot.report" 2>&1 || fail "import kav in the chroot: $(tail -n 3 "$work/chroot.report")"
cmp -s "$work/chroot.report" "$work/host.report" || fail "the Python module in the chroot gave another report"
got=$(in_chroot 'python3 -c "import kav; print(kav.__file__)"' 2>&1) || true
[ "$got" = /usr/lib/python3/dist-packages/kav/__init__.py ] || fail "import kav found $got"

echo "== the README's C++ example against the installed library"
in_chroot 'apt-get install -y -qq --no-install-recommends g++ cmake make pkg-config' >>"$work/apt.log" 2>&1 ||
  { tail -n 30 "$work/apt.log"; exit 1; }
expected="To = 5.00117, within the bound 0.0192509"
got=$(in_chroot 'cd /tmp && cmake -S . -B consumer -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build consumer >/dev/null &&
  consumer/dip nine_pairs.dat' 2>&1) || true
[ "$got" = "$expected" ] || fail "find_package(kav) consumer: $got"
got=$(in_chroot 'cd /tmp && c++ -std=c++20 dip.cpp $(pkg-config --static --cflags --libs kav) -o dip-pc && ./dip-pc nine_pairs.dat' 2>&1) || true
[ "$got" = "$expected" ] || fail "pkg-config --static consumer: $got"

if [ $failed = 0 ]; then
  rm -rf "$root"
  echo "the Debian package $(basename "$package") installs and works in a fresh Debian 12 ($((SECONDS - started)) s)"
fi
exit $failed
