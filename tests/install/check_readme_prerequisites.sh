#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README names every package that tools/install_prerequisites.sh may
# install, in its table of packages, with the mode that first needs it.
#
# Usage: check_readme_prerequisites.sh SOURCE-DIR
set -u
source_dir=$1
table=$(sed -n '/^| package | mode | why |$/,/^$/p' "$source_dir/README.md")
[ -n "$table" ] || { echo "FAIL: no table of packages in README.md"; exit 1; }
failed=0
# The first mode that names each package.
declare -A first_mode
while IFS=$'\t' read -r mode package _; do
  [ -n "${first_mode[$package]:-}" ] || first_mode[$package]=$mode
done < <(bash "$source_dir/tools/install_prerequisites.sh" list)
for package in "${!first_mode[@]}"; do
  row=$(grep -F "\`$package\`" <<< "$table" | head -n 1)
  if [ -z "$row" ]; then
    echo "FAIL: README.md's table of packages does not name $package"
    failed=1
  elif ! grep -q "| ${first_mode[$package]} |" <<< "$row"; then
    echo "FAIL: README.md gives $package another mode than ${first_mode[$package]}"
    failed=1
  fi
done
[ $failed = 0 ] && echo "README.md names all ${#first_mode[@]} packages"
exit $failed
