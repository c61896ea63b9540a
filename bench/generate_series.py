#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes COUNT series files of 512 pairs (noisy dips) into FOLDER.

Usage: generate_series.py FOLDER COUNT [SEED [SUBFOLDERS]]
Each dip has its own depth, width, centre and noise; every fifth series has
ties in time (runs of pairs sharing one t). Lines end with CR LF, as kav reads.
With SUBFOLDERS, series k goes into FOLDER/fNN for NN = k mod SUBFOLDERS; the
file names (sNNNNN.dat) stay unique across them.
"""
import math
import os
import random
import sys

if sys.argv[1:2] in (["-h"], ["--help"]):
    sys.stdout.write(__doc__)
    sys.exit(0)
# A folder name that starts with "-" is a mistyped option, not a folder.
if not 3 <= len(sys.argv) <= 5 or sys.argv[1].startswith("-"):
    sys.stderr.write(__doc__)
    sys.exit(2)
folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
subfolders = int(sys.argv[4]) if len(sys.argv) > 4 else 0
os.makedirs(folder, exist_ok=True)
for n in range(subfolders):
    os.makedirs(os.path.join(folder, "f%02d" % n), exist_ok=True)
for k in range(count):
    centre = rng.uniform(0.3, 0.7)
    width = rng.uniform(0.05, 0.3)
    depth = rng.uniform(0.5, 5.0)
    noise = rng.uniform(0.001, 0.2)
    ties = k % 5 == 4
    lines = []
    for i in range(512):
        t = (i // 3) / 170.0 if ties else i / 511.0
        x = 1.0 - depth * math.exp(-((t - centre) / width) ** 2) + rng.gauss(0.0, noise)
        lines.append("%.6f %.6f\r\n" % (t, x))
    place = os.path.join(folder, "f%02d" % (k % subfolders)) if subfolders else folder
    with open(os.path.join(place, "s%05d.dat" % k), "w", newline="") as f:
        f.write("".join(lines))
