# SPDX-License-Identifier: MIT
"""The analysis's stages in numpy float64, for timing kav.analyse against: no
single-precision storing, no faults, sums divided by counts, and each level's
crossings found by interpolation on either side of the minimum (the signal made
monotone on each side), one crossing a side. Its figures agree with kav's to
a few digits on a regular dip, not to the last bit."""
import numpy as np


def analyse(t, x):
    t = np.asarray(t, dtype=np.float64)
    x = np.asarray(x, dtype=np.float64)
    n = t.size

    # Ordering by time, equal times in the order read.
    order = np.argsort(t, kind="stable")
    t, x = t[order], x[order]

    # Resampling onto n evenly spaced abscissae.
    grid_y = np.linspace(t[0], t[-1], n)
    grid_s = np.interp(grid_y, t, x)

    # Smoothing: floor(sqrt(n)) passes of three-point means, and the two
    # variances.
    series_variance = grid_s.var()
    unsmoothed = grid_s.copy()
    passes = int(np.sqrt(n))
    for _ in range(passes):
        # The right side is formed whole before it is stored.
        grid_s[1:-1] = (grid_s[:-2] + grid_s[1:-1] + grid_s[2:]) / 3.0
    noise_variance = (unsmoothed - grid_s).var()
    snr = (series_variance - noise_variance) / noise_variance if noise_variance > 1e-7 else 1e7

    # The minimum (the last lowest point) and the levels.
    lowest = n - 1 - int(np.argmin(grid_s[::-1]))
    bound = min(grid_s[0], grid_s[-1])
    inner = grid_s[1:-1]
    levels = inner[inner <= bound]
    if levels.size == 0:
        return None

    # One crossing a side: the left side falls to the minimum, the right side
    # rises from it, each made monotone for the interpolation.
    left_s = np.maximum.accumulate(grid_s[: lowest + 1][::-1])
    y1 = np.interp(levels, left_s, grid_y[: lowest + 1][::-1])
    right_s = np.maximum.accumulate(grid_s[lowest:])
    y2 = np.interp(levels, right_s, grid_y[lowest:])

    # Centroid optimisation.
    gap = y1 - y2
    u = gap - gap.mean()
    v = y2 - y2.mean()
    suu = float(u @ u)
    t_opt = 0.5 if suu == 0.0 else -float(u @ v) / suu
    variance_opt = float(np.mean((v + t_opt * u) ** 2))
    noise_factor = 3.0 * np.sqrt(passes) / np.sqrt(2.0 * t_opt * t_opt - 2.0 * t_opt + 1.0)
    extremum = gap.mean() * t_opt + y2.mean()

    # The restored signal, by abscissa.
    restored_y = np.concatenate((y1, y2))
    restored_s = np.concatenate((levels, levels))
    by_abscissa = np.argsort(restored_y, kind="stable")
    return extremum, np.sqrt(variance_opt) * noise_factor, snr, restored_y[by_abscissa], restored_s[by_abscissa]
