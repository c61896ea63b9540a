#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times one kav.analyse of a 512-point series in process, and beside it, on
the same points in the same run, a scipy curve_fit of a Gaussian dip.

Usage: PYTHONPATH=build/python /usr/bin/python3 bench/python_timing.py [SERIES] [REPEATS]
(default examples/noisy_dip_512.dat, 2000 repeats). Prints the median and the
10th and 90th percentiles of each, in microseconds."""
import pathlib
import statistics
import sys
import time

if sys.argv[1:2] in (["-h"], ["--help"]):
    sys.stdout.write(__doc__ + "\n")
    sys.exit(0)

import numpy as np

import kav

series = sys.argv[1] if len(sys.argv) > 1 else str(pathlib.Path(__file__).parent.parent / "examples/noisy_dip_512.dat")
repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
t, x = kav.read_series(series)


def timed(function, count):
    samples = []
    for _ in range(count):
        start = time.perf_counter_ns()
        function()
        samples.append((time.perf_counter_ns() - start) / 1000.0)
    samples.sort()
    return samples[len(samples) // 2], samples[len(samples) // 10], samples[len(samples) * 9 // 10]


def report(name, figures):
    print(f"{name:<34} median {figures[0]:9.1f} us   p10 {figures[1]:9.1f}   p90 {figures[2]:9.1f}")


analysis = kav.analyse(t, x)
print(f"{series}: N={analysis.point_count}, level sets {analysis.level_count}, "
      f"To = {analysis.extremum:.7g} +/- {analysis.error:.4g}")
report("kav.analyse", timed(lambda: kav.analyse(t, x), repeats))

try:
    from scipy.optimize import curve_fit
except ImportError:
    print("scipy not installed (Debian package python3-scipy): no comparison")
    sys.exit(0)

t64, x64 = t.astype(np.float64), x.astype(np.float64)


def dip(u, base, depth, centre, width):
    return base - depth * np.exp(-0.5 * ((u - centre) / width) ** 2)


guess = (float(x64.max()), float(x64.max() - x64.min()), float(t64[np.argmin(x64)]),
         float((t64.max() - t64.min()) / 3.0))
parameters, covariance = curve_fit(dip, t64, x64, p0=guess, maxfev=20000)
print(f"curve_fit Gaussian: centre = {parameters[2]:.7g} +/- {np.sqrt(covariance[2, 2]):.4g}")
report("scipy.optimize.curve_fit (Gaussian)", timed(lambda: curve_fit(dip, t64, x64, p0=guess, maxfev=20000), max(200, repeats // 10)))
