#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the first ```LANGUAGE block after the heading "## SECTION" of a
# README, as the consumer tests build and run it.
#
# Usage: readme_example.sh README SECTION LANGUAGE
set -euo pipefail
awk -v section="## $2" -v fence="\`\`\`$3" '
  $0 == section { inside = 1; next }
  inside && $0 == fence { copying = 1; next }
  copying && $0 == "```" { exit }
  copying { print }' "$1"
