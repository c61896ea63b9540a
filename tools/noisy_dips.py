#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes generated noisy 512-point dips as series files, for measuring the
program over many inputs of the hardest shape: a parabola with uniform noise
whose every interior point lies below both raised ends, so that nearly every
interior grid value is a level (about 510 level sets, 1,020 restored points).

    tools/noisy_dips.py FOLDER [COUNT] [START]

writes FOLDER/dip_000.dat .. dip_{COUNT-1}.dat (COUNT default 400), one pair a
line with CR LF, times from START (default 0) in steps of 0.01. Dip k is the
same on every run. examples/noisy_dip_ties_512.dat is dip 80 of the default
set: two of its levels share an extremum, so that its restored signal holds
equal abscissae with differing values. Times that start far from zero (START
100) make such ties common: their crossings round to fewer values.
"""
import os
import random
import sys

POINTS = 512


def dip_text(seed, start):
    r = random.Random(seed)
    depth = r.uniform(2.0, 20.0)
    noise = depth * r.uniform(0.002, 0.05)
    centre = r.uniform(0.35, 0.65)
    lines = []
    for i in range(POINTS):
        u = (i / (POINTS - 1) - centre) / 0.5
        x = depth * u * u + noise * (r.random() - 0.5)
        if i == 0 or i == POINTS - 1:
            x = depth * 1.6 + r.random()
        lines.append("%.4f %.6f\r\n" % (start + i * 0.01, x))
    return "".join(lines)


def main(arguments):
    if arguments[:1] in (["-h"], ["--help"]):
        sys.stdout.write(__doc__)
        return 0
    # A folder name that starts with "-" is a mistyped option, not a folder.
    if not 1 <= len(arguments) <= 3 or arguments[0].startswith("-"):
        sys.stderr.write(__doc__)
        return 2
    folder = arguments[0]
    count = int(arguments[1]) if len(arguments) > 1 else 400
    start = float(arguments[2]) if len(arguments) > 2 else 0.0
    os.makedirs(folder, exist_ok=True)
    for seed in range(count):
        with open(os.path.join(folder, "dip_%03d.dat" % seed), "w", newline="") as out:
            out.write(dip_text(seed, start))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
