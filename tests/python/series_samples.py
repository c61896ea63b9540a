# SPDX-License-Identifier: MIT
"""Series for the tests of the Python package: seeded dips of several shapes, and files of them."""

import numpy as np


def write_series(path, t, x):
    # Nine significant digits give every float32 back exactly.
    path.write_bytes("".join(f"{a:.9g} {b:.9g}\r\n" for a, b in zip(t.tolist(), x.tolist())).encode())


def generated_series(seed):
    """A dip of one of several shapes, sizes and noise levels, pairs in random
    order, some with ties in time and some with plateaus."""
    rng = np.random.default_rng(seed)
    count = int(rng.integers(5, 513))
    t = np.linspace(0.0, 1.0, count)
    if seed % 3 == 0:
        t[3::7] = t[2::7][: len(t[3::7])]  # pairs sharing a time
    u = t - rng.uniform(0.2, 0.8)
    shape = seed % 4
    x = [u * u, np.abs(u), -np.exp(-40.0 * u * u), np.floor(np.abs(u) * 8.0) / 8.0][shape]
    x = x + rng.uniform(0.0, 0.25) * rng.uniform(-1.0, 1.0, count)
    x[0] = x[-1] = 2.0
    order = rng.permutation(count)
    return t[order].astype(np.float32), x[order].astype(np.float32)
