#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes the record of the README's kav-dips example: 6000 samples every
half second from t = 1700000000, noise of 0.5, a drift of 0.2 over the
record, a dip 6 deep and one 3.5 deep half a period later every 45 s.

Usage: /usr/bin/python3 tools/dips_example_record.py [FILE]   (default logger.csv)
"""
import sys

import numpy as np


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "logger.csv"
    rng = np.random.default_rng(7)
    n = 6000
    t = 1700000000 + np.arange(n) * 0.5
    x = 100 + rng.normal(0, 0.5, n) + 0.2 * np.arange(n) / n
    for e in range(70):
        for phase, depth in ((0, 6.0), (0.5, 3.5)):
            centre = 1700000012.3 + 45.0 * (e + phase)
            x -= depth * np.clip(1 - ((t - centre) / 4.0) ** 2, 0, None)
    with open(path, "w") as f:
        f.write("time,flux\n")
        for a, b in zip(t, x):
            f.write("%.1f,%.3f\n" % (a, b))


if __name__ == "__main__":
    main()
