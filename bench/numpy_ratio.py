#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times kav.analyse against the numpy float64 implementation of the same
stages (bench/numpy_pipeline.py) in one process: rounds of BATCH calls of
each in turn, the order swapped every round, so that a drift of the machine's
speed meets both alike. Prints the median time of a call of each and the
median of the rounds' ratios kav / numpy.

Usage: PYTHONPATH=build/python /usr/bin/python3 bench/numpy_ratio.py [SERIES [ROUNDS [BATCH]]]
(default examples/noisy_dip_512.dat, 41 rounds of 100 calls)."""
import pathlib
import statistics
import sys
import time

if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
    print(__doc__)
    sys.exit(0)

import kav
import numpy_pipeline

here = pathlib.Path(__file__).parent
series = sys.argv[1] if len(sys.argv) > 1 else str(here.parent / "examples/noisy_dip_512.dat")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 41
batch = int(sys.argv[3]) if len(sys.argv) > 3 else 100
t, x = kav.read_series(series)


def per_call(function):
    start = time.perf_counter_ns()
    for _ in range(batch):
        function()
    return (time.perf_counter_ns() - start) / batch / 1000.0


library = lambda: kav.analyse(t, x)
plain = lambda: numpy_pipeline.analyse(t, x)
per_call(library)
per_call(plain)
kav_times, numpy_times, ratios = [], [], []
for round in range(rounds):
    if round % 2 == 0:
        a, b = per_call(library), per_call(plain)
    else:
        b, a = per_call(plain), per_call(library)
    kav_times.append(a)
    numpy_times.append(b)
    ratios.append(a / b)

analysis = kav.analyse(t, x)
print(f"{series}: N={analysis.point_count}, level sets {analysis.level_count}, "
      f"To = {analysis.extremum:.7g} (numpy {numpy_pipeline.analyse(t, x)[0]:.7g})")
print(f"kav.analyse        median {statistics.median(kav_times):8.1f} us")
print(f"numpy float64      median {statistics.median(numpy_times):8.1f} us")
print(f"ratio kav / numpy, median of {rounds} interleaved rounds of {batch} calls: "
      f"{statistics.median(ratios):.2f} (min {min(ratios):.2f}, max {max(ratios):.2f})")
