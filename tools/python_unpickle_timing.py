# SPDX-License-Identifier: MIT
"""The time to unpickle a kav.Analysis: restored (a pickle of this version) against analysed again (a
pickle of a version that kept no results, which every other version's pickle is). Run with the built
package on PYTHONPATH: PYTHONPATH=build/python python3 tools/python_unpickle_timing.py"""

import pickle
import time

import numpy as np

import kav


def series(count, seed):
    rng = np.random.default_rng(seed)
    t = np.linspace(0, 100, count)
    return t, (t - 47.3) ** 2 / 100 + rng.normal(0, 0.5, count)


def per_load(states, load):
    best = float("inf")
    for _ in range(5):
        start = time.perf_counter()
        for state in states:
            load(state)
        best = min(best, (time.perf_counter() - start) / len(states))
    return best


def restored(state):
    pickle.loads(state)


def analysed_again(state):
    copy = kav.Analysis.__new__(kav.Analysis)
    copy.__setstate__(state[:5])


for count in (64, 512):
    analyses = [kav.analyse(*series(count, seed)) for seed in range(2000)]
    pickles = [pickle.dumps(a) for a in analyses]
    states = [a.__getstate__() for a in analyses]
    print(f"N={count}: restored {per_load(pickles, restored) * 1e6:.1f} us, analysed again "
          f"{per_load(states, analysed_again) * 1e6:.1f} us, pickle {len(pickles[0])} bytes")
