#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How accurate is KAV on physically shaped dips? The baseline floor, trimming to the dip, and the
bootstrap's one sigma.

Five dips of duration 1 (first to last contact), depth 1 below a baseline of 1:

  small_disc   a small dark disc (radius ratio 0.1, impact parameter 0.3) crossing a bright disc
               with quadratic limb darkening I(mu) = 1 - 0.4 (1 - mu) - 0.25 (1 - mu)^2, in the
               small-occulter approximation: the blocked flux is the overlap area of the two discs
               times the intensity under the small one (at its centre inside the limb, at the middle
               of the covered annulus on the limb)
  partial      one limb-darkened disc (radius 0.8) partly occulted by another (radius 1, impact 0.9),
               the blocked flux integrated numerically over rings of the back disc
  total        the same with a back disc of radius 0.5 and impact 0.2: flat-bottomed
  skewed       the small-disc dip with its ingress 1.6 times as long as its egress
  bump         the small-disc dip with a bump of 10 % of the depth near its bottom (a spot crossed)

Windows of 1, 1.5, 2 and 4 durations around the dip's middle; N = 16, 64, 256, 512 samples; noise of
1/SNR of the depth with SNR = 10, 100, 1000, 10^4 per point, white or red (AR(1), lag-one
correlation 0.7); uniform, jittered (up to +-0.4 steps) and one-sided-gap cadences (no samples on
part of the ingress). Each series goes to KAV as it is and trimmed to the dip (kav.trim_to_dip,
margins 0, 0.1, 0.25 and 0.5), to kav.bootstrap (as it is and trimmed with the default margin), and to a
scipy curve_fit of the true profile (position, depth, baseline and duration free). Further cases on a
window of 2 durations, N >= 64: AR(1) noise of lag-one 0.3 and 0.9, 1/f noise, a linear trend, outliers,
a dip starting 0.1 duration after the window's start and a window starting inside the first flank.

The bootstrap's coverage goes by shape x N x noise kind; the figures the documents quote go to
docs/accuracy/claims.md.

Usage:
  /usr/bin/python3 tools/accuracy/physical.py            full size: docs/accuracy/physical_* and docs/accuracy.md
  /usr/bin/python3 tools/accuracy/physical.py --quick    CI size, into a scratch folder, checked to be sane

Every condition has a seed of its own: the results do not depend on the number of processes.
"""

import argparse
import csv
import math
import multiprocessing
import os
import sys
import tempfile
import time
import warnings

import numpy as np
from scipy.optimize import OptimizeWarning, curve_fit

import study_files

REPOSITORY = study_files.REPOSITORY
SEED = 20261225

SHAPES = ["small_disc", "partial", "total", "skewed", "bump"]
SIZES = [16, 64, 256, 512]
SNRS = [10.0, 100.0, 1000.0, 10000.0]
WINDOWS = [1.0, 1.5, 2.0, 4.0]  # in dip durations
NOISES = ["white", "red"]
CADENCES = ["uniform", "jittered", "gap"]
# The further cases, on window 2 only and N >= 64: more noise kinds (AR(1) of lag-one 0.3 and 0.9, 1/f
# noise), a linear baseline trend, outliers; and the edge cases of the cadence: the dip starting 0.1
# duration after the window's start, the window starting inside the dip's first flank (a quarter of
# the way from the first contact to the minimum).
FURTHER_NOISES = ["red0.3", "red0.9", "pink", "trend", "outliers"]
FURTHER_CADENCES = ["edge", "flank"]
FURTHER_SIZES = [64, 256, 512]
FURTHER_WINDOW = 2.0
TREND = 0.2  # the trend's rise over the window, in depths
OUTLIER_SHARE, OUTLIER_SIZE = 0.02, 10.0  # a share of the samples moved by this many noise sigmas
MARGINS = [0.0, 0.1, 0.25, 0.5]
DEFAULT_MARGIN = 0.1  # kav.trim_to_dip's default, the one bootstrapped
RED_CORRELATION = 0.7
JITTER = 0.4
FULL_REALISATIONS = 90
FULL_REPLICATES = 100
QUICK = {"sizes": [16, 64], "snrs": [100.0, 10000.0], "realisations": 2, "replicates": 10}
# The fixed rescaling of |e(To)| to one sigma that the first study fitted.
K_SCALE, K_POWER = 0.894, 0.47

LIMB = (0.4, 0.25)
TABLE = np.linspace(-2.6, 2.6, 52001)  # the profiles, in durations from the minimum


def intensity(r):
    mu = np.sqrt(np.clip(1.0 - r * r, 0.0, 1.0))
    return 1.0 - LIMB[0] * (1.0 - mu) - LIMB[1] * (1.0 - mu) ** 2


def overlap_area(z, p):
    """The area of a disc of radius p at distance z from the centre of the unit disc that lies on it."""
    z = np.asarray(z, dtype=np.float64)
    area = np.where(z <= 1.0 - p, math.pi * p * p, 0.0)
    edge = (z > 1.0 - p) & (z < 1.0 + p)
    ze = z[edge]
    k0 = np.arccos(np.clip((p * p + ze * ze - 1.0) / (2.0 * p * ze), -1.0, 1.0))
    k1 = np.arccos(np.clip((1.0 - p * p + ze * ze) / (2.0 * ze), -1.0, 1.0))
    root = np.sqrt(np.clip(4.0 * ze * ze - (1.0 + ze * ze - p * p) ** 2, 0.0, None))
    area[edge] = p * p * k0 + k1 - 0.5 * root
    return area


def small_disc_deficit(s, p=0.1, b=0.3):
    """Blocked flux along the chord, s in units of the big disc's radius."""
    z = np.sqrt(b * b + s * s)
    r = np.where(z <= 1.0 - p, z, np.minimum(1.0, 0.5 * (z - p + 1.0)))
    return overlap_area(z, p) * intensity(r) / (math.pi * (1.0 - LIMB[0] / 3.0 - LIMB[1] / 6.0))


def occultation_deficit(s, front, back, b, rings=600):
    """Blocked flux of a limb-darkened disc of radius `back` behind a dark disc of radius `front` at
    distance sqrt(b^2 + s^2): the covered arc of each ring of the back disc, summed."""
    r = (np.arange(rings) + 0.5) * back / rings
    weight = intensity(r / back) * r
    d = np.sqrt(b * b + s * s)[:, None]
    with np.errstate(divide="ignore", invalid="ignore"):
        c = (r * r + d * d - front * front) / (2.0 * r * d)
    covered = np.where(d == 0.0, (r <= front).astype(float), np.arccos(np.clip(c, -1.0, 1.0)) / math.pi)
    return (covered * weight).sum(axis=1) / weight.sum()


def chord_profile(deficit, contact):
    """A symmetric deficit of the chord coordinate as a profile of duration 1."""
    return deficit(TABLE * 2.0 * contact)


def make_profiles():
    """Each shape's deficit on TABLE, depth 1, its minimum at 0, and its contacts (first, last)."""
    p, b = 0.1, 0.3
    small = chord_profile(small_disc_deficit, math.sqrt((1 + p) ** 2 - b * b))
    partial = chord_profile(lambda s: occultation_deficit(s, 1.0, 0.8, 0.9), math.sqrt(1.8 ** 2 - 0.81))
    total = chord_profile(lambda s: occultation_deficit(s, 1.0, 0.5, 0.2), math.sqrt(1.5 ** 2 - 0.04))
    ingress, egress = 1.6 / 2.6, 1.0 / 2.6  # the half durations of the skewed dip
    skewed = np.interp(np.where(TABLE < 0, TABLE * 0.5 / ingress, TABLE * 0.5 / egress), TABLE, small)
    bump = small - 0.1 * small.max() * np.exp(-0.5 * ((TABLE - 0.1) / 0.04) ** 2)
    profiles = {}
    for name, deficit in (("small_disc", small), ("partial", partial), ("total", total), ("skewed", skewed),
                          ("bump", bump)):
        deficit = deficit / deficit.max()
        inside = np.nonzero(deficit > 0)[0]
        first, last = TABLE[inside[0]], TABLE[inside[-1]]
        # The minimum: the middle of the deepest run (the total dip is flat there), to a table step.
        deepest = np.nonzero(deficit >= deficit.max() - 1e-12)[0]
        minimum = 0.5 * (TABLE[deepest[0]] + TABLE[deepest[-1]])
        profiles[name] = (np.interp(TABLE + minimum, TABLE, deficit, left=0.0, right=0.0),
                          first - minimum, last - minimum)
    return profiles


PROFILES = None


def profile_model(shape):
    table = PROFILES[shape][0]

    def model(t, t0, depth, base, duration):
        return base - depth * np.interp((t - t0) / duration, TABLE, table, left=0.0, right=0.0)

    return model


def make_series(rng, shape, n, snr, window, noise, cadence):
    """float32 times and values, the true minimum and the duration, all in sampling steps."""
    _, first, last = PROFILES[shape]
    duration = n / window
    middle = (n - 1) / 2.0 + rng.uniform(-0.5, 0.5)
    t0 = middle - 0.5 * (first + last) * duration
    if cadence == "edge":  # the first contact 0.1 duration after the window's start
        t0 = (0.1 - first) * duration + rng.uniform(-0.5, 0.5)
    elif cadence == "flank":  # the window's start a quarter of the way from the first contact to the minimum
        t0 = -0.75 * first * duration + rng.uniform(-0.5, 0.5)
    t = np.arange(n, dtype=np.float64)
    if cadence == "jittered":
        t = t + rng.uniform(-JITTER, JITTER, n)
    sigma = 1.0 / snr
    x = profile_model(shape)(t, t0, 1.0, 1.0, duration) + make_noise(rng, noise, n, sigma)
    if noise == "trend":
        x = x + TREND * (t - t[0]) / max(float(t[-1] - t[0]), 1.0)
    if cadence == "gap":
        u = (t - t0) / duration
        keep = ~((u >= 0.9 * first) & (u <= 0.4 * first))
        t, x = t[keep], x[keep]
    return t.astype(np.float32), x.astype(np.float32), t0, duration


def make_noise(rng, noise, n, sigma):
    """n samples of the noise kind, of standard deviation sigma."""
    if noise in ("white", "trend", "outliers"):
        e = rng.normal(0.0, sigma, n)
        if noise == "outliers":
            moved = rng.random(n) < OUTLIER_SHARE
            e[moved] += OUTLIER_SIZE * sigma * rng.choice([-1.0, 1.0], int(moved.sum()))
        return e
    if noise == "pink":  # 1/f: a white spectrum shaped by 1/sqrt(f), scaled to sigma
        spectrum = np.fft.rfft(rng.normal(0.0, 1.0, 2 * n))
        f = np.arange(len(spectrum), dtype=np.float64)
        f[0] = 1.0
        spectrum /= np.sqrt(f)
        spectrum[0] = 0.0
        e = np.fft.irfft(spectrum, 2 * n)[:n]
        return sigma * (e - e.mean()) / max(float(e.std()), 1e-300)
    correlation = RED_CORRELATION if noise == "red" else float(noise[3:])
    z = rng.normal(0.0, 1.0, n)
    e = np.empty(n)
    e[0] = sigma * z[0]
    for i in range(1, n):
        e[i] = correlation * e[i - 1] + sigma * math.sqrt(1 - correlation ** 2) * z[i]
    return e


# ---------------------------------------------------------------------------
# The estimates of one series.

KAV = None


def import_kav():
    global KAV
    KAV = study_files.import_kav("bootstrap", "trim_to_dip")
    if KAV is None:
        sys.exit("physical: the Python module kav (with bootstrap and trim_to_dip) cannot be imported: build it")


def start_worker():
    global PROFILES
    import_kav()
    PROFILES = make_profiles()


def kav_estimate(t, x):
    try:
        a = KAV.analyse(t, x)
    except KAV.KavError:
        return None
    return a.extremum, a.symmetric_extremum, a.error, a.level_count, [code for code, _ in a.warnings]


def bootstrap_sigma(t, x, replicates, seed):
    try:
        b = KAV.bootstrap(t, x, replicates=replicates, seed=seed)
    except KAV.KavError:
        return None
    return (b.sigma_opt, b.sigma_sym) if b.succeeded >= 2 else None


def fitted_minimum(shape, t, x, duration):
    t64, x64 = t.astype(np.float64), x.astype(np.float64)
    k = max(2, len(x) // 16)
    base = float(np.median(np.concatenate([x64[:k], x64[-k:]])))
    span = max(3, (len(x) // 16) | 1)
    smooth = np.convolve(x64, np.ones(span) / span, mode="same")
    low = int(np.argmin(smooth[span // 2:len(x) - span // 2]) + span // 2) if len(x) > span else int(np.argmin(x64))
    start = [t64[low], max(base - float(x64.min()), 1e-3), base, duration]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", OptimizeWarning)
        warnings.simplefilter("ignore", RuntimeWarning)
        try:
            parameters, covariance = curve_fit(profile_model(shape), t64, x64, p0=start, maxfev=3000)
        except (RuntimeError, ValueError):
            return None
    if not (np.isfinite(covariance[0, 0]) and covariance[0, 0] >= 0 and np.isfinite(parameters[0])):
        return None
    return float(parameters[0]), math.sqrt(covariance[0, 0])


# ---------------------------------------------------------------------------
# One condition.

def condition_list(sizes=SIZES, snrs=SNRS):
    """The main grid, then the further cases."""
    main = [(shape, n, snr, window, noise, cadence) for shape in SHAPES for n in sizes for snr in snrs
            for window in WINDOWS for noise in NOISES for cadence in CADENCES]
    further = [(shape, n, snr, FURTHER_WINDOW, noise, "uniform") for shape in SHAPES for n in FURTHER_SIZES
               if n in sizes for snr in snrs for noise in FURTHER_NOISES]
    further += [(shape, n, snr, FURTHER_WINDOW, "white", cadence) for shape in SHAPES for n in FURTHER_SIZES
                if n in sizes for snr in snrs for cadence in FURTHER_CADENCES]
    return main + further


def is_main(condition):
    return condition[4] in NOISES and condition[5] in CADENCES


METHODS = ["to", "to_sym", "curve_fit"] + [f"trim{m:g}_to" for m in MARGINS] + [f"trim{m:g}_to_sym" for m in MARGINS]
# Reported errors: what each covers, per series (True/False), and on which estimate.
CLAIMS = ["e_to", "k_e_to", "boot_to", "boot_to_sym", "curve_fit", "trim_e_to", "trim_boot_to", "trim_boot_to_sym"]
# Further per-series facts: |e(To)| / sqrt(N) covers, mostly-baseline as it is and on the trimmed series.
FACTS = ["root_e_to", "mostly_baseline", "trim_mostly_baseline"]
BOOTSTRAP_CLAIMS = ["boot_to", "boot_to_sym", "trim_boot_to", "trim_boot_to_sym"]


def run_condition(job):
    index, condition, realisations, replicates = job
    shape, n, snr, window, noise, cadence = condition
    rng = np.random.default_rng([SEED, index])
    errors = {m: [] for m in METHODS}
    covered = {c: [] for c in CLAIMS + FACTS}
    ratios = []
    shares = []
    zero_errors = 0
    trimmed_name = f"trim{DEFAULT_MARGIN:g}"
    for r in range(realisations):
        t, x, t0, duration = make_series(rng, shape, n, snr, window, noise, cadence)
        span = float(t[-1] - t[0])
        found = kav_estimate(t, x)
        estimates = {}
        if found:
            estimates["to"], estimates["to_sym"] = found[0], found[1]
            e = abs(found[0] - t0)
            covered["e_to"].append(e <= found[2])
            covered["k_e_to"].append(e <= K_SCALE * n ** -K_POWER * found[2])
            covered["root_e_to"].append(e <= found[2] / math.sqrt(len(t)))
            covered["mostly_baseline"].append("mostly-baseline" in found[4])
            if found[2] > 0:
                ratios.append(e / found[2])
            zero_errors += found[2] == 0
            sigma = bootstrap_sigma(t, x, replicates, seed=index * 1000 + r)
            if sigma:
                covered["boot_to"].append(e <= sigma[0])
                covered["boot_to_sym"].append(abs(found[1] - t0) <= sigma[1])
        fit = fitted_minimum(shape, t, x, duration)
        if fit:
            estimates["curve_fit"] = fit[0]
            covered["curve_fit"].append(abs(fit[0] - t0) <= fit[1])
        for margin in MARGINS:
            tt, xx = KAV.trim_to_dip(t, x, margin=margin)
            if margin == 0.0:
                shares.append(float(tt[-1] - tt[0]) / span if span > 0 else 1.0)
            found_trimmed = kav_estimate(tt, xx)
            if not found_trimmed:
                continue
            name = f"trim{margin:g}"
            estimates[name + "_to"], estimates[name + "_to_sym"] = found_trimmed[0], found_trimmed[1]
            if name == trimmed_name:
                e = abs(found_trimmed[0] - t0)
                covered["trim_e_to"].append(e <= found_trimmed[2])
                covered["trim_mostly_baseline"].append("mostly-baseline" in found_trimmed[4])
                sigma = bootstrap_sigma(tt, xx, replicates, seed=index * 1000 + r + 500)
                if sigma:
                    covered["trim_boot_to"].append(e <= sigma[0])
                    covered["trim_boot_to_sym"].append(abs(found_trimmed[1] - t0) <= sigma[1])
        for m in METHODS:
            value = estimates.get(m)
            ok = value is not None and np.isfinite(value) and t[0] <= value <= t[-1]
            errors[m].append((value - t0) / duration if ok else math.nan)
    rows = []
    for m in METHODS:
        e = np.array(errors[m])
        ok = e[np.isfinite(e)]
        rows.append({"shape": shape, "n": n, "snr": snr, "window": window, "noise": noise, "cadence": cadence,
                     "method": m, "realisations": realisations, "failure_rate": 1 - len(ok) / realisations,
                     "bias": float(ok.mean()) if len(ok) else math.nan,
                     "rms": float(math.sqrt((ok ** 2).mean())) if len(ok) else math.nan})
    runs = {c: np.array(v, dtype=bool) for c, v in covered.items()}
    return index, rows, runs, float(np.median(shares)), zero_errors, np.array(ratios)


def run_study(conditions, realisations, replicates, jobs):
    full = condition_list()
    work = [(full.index(c), c, realisations, replicates) for c in conditions]
    with multiprocessing.Pool(jobs, initializer=start_worker) as pool:
        results = sorted(pool.imap_unordered(run_condition, work, chunksize=2), key=lambda r: r[0])
    return results


# ---------------------------------------------------------------------------
# Summaries.

def fmt(value, digits=3):
    if value is None or not np.isfinite(value):
        return "–"
    if value == 0:
        return "0"
    return f"{value:.{digits}g}"


def share(mask):
    return float(mask.mean()) if len(mask) else math.nan


def pooled(results, claim, select):
    runs = [r[2][claim] for r in results if select(condition_of(r))]
    runs = np.concatenate(runs) if runs else np.array([], dtype=bool)
    return share(runs), len(runs)


CONDITIONS_BY_INDEX = None


def condition_of(result):
    return CONDITIONS_BY_INDEX[result[0]]


def rms_table(results):
    return {(condition_of(r), row["method"]): row["rms"] for r in results for row in r[1]}


def geometric(values):
    values = [v for v in values if np.isfinite(v) and v > 0]
    return float(np.exp(np.mean(np.log(values)))) if values else math.nan


def summary(results, conditions, sizes, snrs, command, seconds, jobs, realisations, replicates):
    rms = rms_table(results)
    top = max(snrs)
    out = [f"Made by `{command}`: {realisations} realisations per condition ({len(conditions)} conditions, "
           f"{realisations * len(conditions)} series), bootstrap of {replicates} replicates, in {seconds:.0f} s "
           f"on {jobs} processes. Errors are in units of the dip's duration.", ""]

    def cell(shape, n, snr, window, method, noise="white", cadence="uniform"):
        return rms.get(((shape, n, snr, window, noise, cadence), method), math.nan)

    # The floor: SNR at its highest, white noise, uniform cadence.
    out += [f"The floor: RMS error of To at SNR {top:g}, white noise, uniform cadence, against the window "
            f"(durations), as it is and trimmed (margin {DEFAULT_MARGIN:g}); curve_fit of the true profile beside:", "",
            "| shape | N | " + " | ".join(f"To, {w:g}" for w in WINDOWS) + " | " +
            " | ".join(f"trimmed, {w:g}" for w in WINDOWS) + " | curve_fit, 2 |",
            "|---|---|" + "---|" * (2 * len(WINDOWS) + 1)]
    for shape in SHAPES:
        for n in sizes:
            cells = [fmt(cell(shape, n, top, w, "to")) for w in WINDOWS]
            cells += [fmt(cell(shape, n, top, w, f"trim{DEFAULT_MARGIN:g}_to")) for w in WINDOWS]
            cells.append(fmt(cell(shape, n, top, 2.0, "curve_fit")))
            out.append(f"| {shape} | {n} | " + " | ".join(cells) + " |")
    out.append("")

    # The floor across SNR: does To stop improving?
    out += ["Median over shapes of the RMS error of To against SNR (white noise, uniform cadence, N = "
            f"{max(sizes)}), as it is / trimmed (margin {DEFAULT_MARGIN:g}):", "",
            "| window | " + " | ".join(f"SNR {s:g}" for s in snrs) + " |", "|---|" + "---|" * len(snrs)]
    for w in WINDOWS:
        cells = []
        for s in snrs:
            a = np.median([cell(shape, max(sizes), s, w, "to") for shape in SHAPES])
            b = np.median([cell(shape, max(sizes), s, w, f"trim{DEFAULT_MARGIN:g}_to") for shape in SHAPES])
            cells.append(f"{fmt(a)} / {fmt(b)}")
        out.append(f"| {w:g} | " + " | ".join(cells) + " |")
    out.append("")

    # Margins.
    out += ["Trimming margin: geometric mean over shapes, N >= 64, SNR, noises and cadences of RMS(trimmed To) / "
            "RMS(To as it is), per window (below 1: trimming helps):", "",
            "| window | " + " | ".join(f"margin {m:g}" for m in MARGINS) + " |", "|---|" + "---|" * len(MARGINS)]
    for w in WINDOWS:
        cells = []
        for m in MARGINS:
            ratios = [rms.get((c, f"trim{m:g}_to"), math.nan) / rms.get((c, "to"), math.nan)
                      for c in conditions if c[3] == w and c[1] >= 64]
            cells.append(fmt(geometric(ratios)))
        out.append(f"| {w:g} | " + " | ".join(cells) + " |")
    out.append("")

    # Where trimming helps, against where the warning advises it.
    def trimming_helped(c):
        return rms.get((c, f"trim{DEFAULT_MARGIN:g}_to"), math.nan) < rms.get((c, "to"), math.nan)

    out += [f"Trimming against the warning: geometric mean over the main grid's conditions of RMS(trimmed To) / "
            f"RMS(To as it is) (margin {DEFAULT_MARGIN:g}; below 1: trimming helps), and the share of the series as "
            "they are that got mostly-baseline, by N and SNR:", "",
            "| N | " + " | ".join(f"SNR {s:g}" for s in snrs) + " |", "|---|" + "---|" * len(snrs)]
    main = [r for r in results if is_main(condition_of(r))]
    for n in sizes:
        cells = []
        for s in snrs:
            selected = [c for c in conditions if is_main(c) and c[1] == n and c[2] == s]
            ratio = geometric([rms.get((c, f"trim{DEFAULT_MARGIN:g}_to"), math.nan) / rms.get((c, "to"), math.nan)
                               for c in selected])
            warned = pooled(main, "mostly_baseline", lambda c, n=n, s=s: c[1] == n and c[2] == s)[0]
            cells.append(f"{fmt(ratio)} ({warned:.0%})")
        out.append(f"| {n} | " + " | ".join(cells) + " |")
    warned = [condition_of(r) for r in main
              if len(r[2]["mostly_baseline"]) and r[2]["mostly_baseline"].mean() >= 0.5]
    out += ["", "Conditions where mostly-baseline came on for half the series or more, and of them those where "
            "trimming lowered the RMS error of To, by shape: " +
            ", ".join(f"{shape} {sum(1 for c in warned if c[0] == shape and trimming_helped(c))}"
                      f"/{sum(1 for c in warned if c[0] == shape)}" for shape in SHAPES) + ".", ""]

    # The dip's share of the window, for the warning; from N = 256 on, where the floor of 32 kept pairs
    # never widens the span.
    shares = {}
    for r in results:
        if condition_of(r)[1] >= 256:
            shares.setdefault(condition_of(r)[3], []).append(r[3])
    out += ["The dip's share of the window (the span trim_to_dip keeps with margin 0, median over the series "
            "of N >= 256): " +
            ", ".join(f"window {w:g}: {np.median(shares[w]):.2f}" for w in WINDOWS if w in shares) + ".", ""]

    # To(.5) against To.
    wins = [c for c in conditions if rms.get((c, "to_sym"), math.nan) < rms.get((c, "to"), math.nan)]
    out += [f"To(.5) is more accurate than To in {len(wins)} of {len(conditions)} conditions; by shape: " +
            ", ".join(f"{s} {sum(1 for c in wins if c[0] == s)}/{sum(1 for c in conditions if c[0] == s)}"
                      for s in SHAPES) + "; with the gap: "
            f"{sum(1 for c in wins if c[5] == 'gap')}/{sum(1 for c in conditions if c[5] == 'gap')}.",
            "Bias of To(.5) on the bump, N >= 64, SNR >= 1000, window 2 (durations): " +
            fmt(np.median([r2["bias"] for r in results for r2 in r[1] if condition_of(r)[0] == "bump" and
                           condition_of(r)[1] >= 64 and condition_of(r)[2] >= 1000 and condition_of(r)[3] == 2.0
                           and r2["method"] == "to_sym"])) + "; of To: " +
            fmt(np.median([r2["bias"] for r in results for r2 in r[1] if condition_of(r)[0] == "bump" and
                           condition_of(r)[1] >= 64 and condition_of(r)[2] >= 1000 and condition_of(r)[3] == 2.0
                           and r2["method"] == "to"])) + ".", ""]

    # Coverage.
    all_e, count = pooled(results, "e_to", lambda c: True)
    zeros = sum(r[4] for r in results)
    out += [f"|e(To)| covers {all_e:.1%} of {count} runs; it was 0 in {zeros} runs.", ""]
    out += ["Coverage of one-sigma claims per group (pooled over shapes and SNR; 68 % for a calibrated one sigma): "
            "|e(To)|, |e(To)| rescaled by k = 0.894 N^-0.47, the bootstrap's sigma of To and of To(.5), "
            "curve_fit's sigma; the trimmed series (margin 0.1): |e(To)|, bootstrap of To and To(.5). First the "
            "bootstrap by SNR, then every group.", ""]
    out += ["Where the bootstrap's one sigma holds: its coverage of To by SNR and N, pooled over shapes, windows "
            "and cadences (68 % for a calibrated one sigma), white / red noise:", "",
            "| N | " + " | ".join(f"SNR {s:g}" for s in snrs) + " |", "|---|" + "---|" * len(snrs)]
    for n in sizes:
        cells = []
        for s in snrs:
            white = pooled(results, "boot_to", lambda c, n=n, s=s: c[1] == n and c[2] == s and c[4] == "white")[0]
            red = pooled(results, "boot_to", lambda c, n=n, s=s: c[1] == n and c[2] == s and c[4] == "red")[0]
            cells.append(f"{white:.0%} / {red:.0%}")
        out.append(f"| {n} | " + " | ".join(cells) + " |")
    out += ["", "Coverage per group:", "",
            "| noise | cadence | window | N | e(To) | k e(To) | boot To | boot To(.5) | curve_fit | trimmed e(To) | "
            "trimmed boot To | trimmed boot To(.5) |", "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for noise in NOISES:
        for cadence in CADENCES:
            for w in WINDOWS:
                for n in sizes:
                    sel = (lambda c, noise=noise, cadence=cadence, w=w, n=n:
                           c[4] == noise and c[5] == cadence and c[3] == w and c[1] == n)
                    cells = [f"{pooled(results, claim, sel)[0]:.0%}" for claim in CLAIMS]
                    out.append(f"| {noise} | {cadence} | {w:g} | {n} | " + " | ".join(cells) + " |")
    out.append("")
    return "\n".join(out)


KINDS = ["white", "red0.3", "red", "red0.9", "pink", "trend", "outliers", "edge", "flank"]
GOAL_KINDS = ["white", "red0.3", "red", "red0.9", "pink"]  # the noises the one sigma must hold on
KIND_LABELS = {"white": "white", "red0.3": "lag-one 0.3", "red": "lag-one 0.7", "red0.9": "lag-one 0.9",
               "pink": "1/f", "trend": "trend", "outliers": "outliers", "edge": "edge", "flank": "flank cut"}
GROUP_GOAL = (0.50, 0.85)
POOLED_GOAL = (0.62, 0.74)
CLAIM_LABELS = {"boot_to": "sigma_opt of To", "boot_to_sym": "sigma_sym of To(.5)",
                "trim_boot_to": "sigma_opt of To, trimmed", "trim_boot_to_sym": "sigma_sym of To(.5), trimmed"}


def kind_of(condition):
    """The noise kind of a condition, or its edge case."""
    return condition[4] if condition[5] in CADENCES else condition[5]


def bootstrap_groups(results, sizes):
    """Coverage of each bootstrap claim per shape x N x kind at N >= 64, pooled over SNR, windows and
    cadences: {(claim, shape, n, kind): (share, count)}."""
    groups = {}
    for claim in BOOTSTRAP_CLAIMS:
        for shape in SHAPES:
            for n in sizes:
                if n < 64:
                    continue
                for kind in KINDS:
                    value, count = pooled(results, claim, lambda c, shape=shape, n=n, kind=kind:
                                          c[0] == shape and c[1] == n and kind_of(c) == kind)
                    if count:
                        groups[(claim, shape, n, kind)] = (value, count)
    return groups


def bootstrap_text(results, sizes):
    """The bootstrap's coverage by shape x N x noise kind, per claim."""
    groups = bootstrap_groups(results, sizes)
    present = [k for k in KINDS if any(key[3] == k for key in groups)]
    out = []
    for claim in BOOTSTRAP_CLAIMS:
        value, count = pooled(results, claim, lambda c: c[1] >= 64 and kind_of(c) in GOAL_KINDS)
        out += [f"Coverage of the bootstrap's {CLAIM_LABELS[claim]} at N >= 64 by shape, N and noise (pooled over "
                f"SNR, windows and cadences; the kinds beyond lag-one 0.7 on window {FURTHER_WINDOW:g}, uniform "
                f"cadence); pooled over the noises of the goal: {value:.1%} of {count}:", "",
                "| shape | N | " + " | ".join(KIND_LABELS[k] for k in present) + " |",
                "|---|---|" + "---|" * len(present)]
        for shape in SHAPES:
            for n in sizes:
                if n < 64:
                    continue
                cells = [f"{groups[(claim, shape, n, k)][0]:.0%}" if (claim, shape, n, k) in groups else "–"
                         for k in present]
                out.append(f"| {shape} | {n} | " + " | ".join(cells) + " |")
        out.append("")
    return "\n".join(out)


def goals(results, sizes):
    """The bootstrap's coverage against its goals at N >= 64: within 50-85 % in every shape x N x noise
    group of the goal's noises, pooled within 62-74 %. Returns the groups that miss, as text."""
    misses = []
    for (claim, shape, n, kind), (value, count) in bootstrap_groups(results, sizes).items():
        if kind in GOAL_KINDS and not GROUP_GOAL[0] <= value <= GROUP_GOAL[1]:
            misses.append(f"{claim} {shape} N {n} {KIND_LABELS[kind]}: {value:.0%} of {count}")
    for claim in BOOTSTRAP_CLAIMS:
        value, count = pooled(results, claim, lambda c: c[1] >= 64 and kind_of(c) in GOAL_KINDS)
        if count and not POOLED_GOAL[0] <= value <= POOLED_GOAL[1]:
            misses.append(f"{claim} pooled: {value:.1%} of {count}")
    return misses


SYMMETRIC_SHAPES = ["small_disc", "partial", "total", "bump"]


def claims(results, sizes, snrs, command):
    """The figures the documents quote, as (key, figure, what it is): docs/accuracy/claims.md."""
    main = [r for r in results if is_main(condition_of(r))]
    rms = rms_table(main)
    rows = []

    def add(key, figure, what):
        rows.append((key, figure, what))

    value, count = pooled(main, "e_to", lambda c: True)
    add("physical_e_to_coverage", f"{value:.0%}", f"runs of the main grid with |error of To| <= |e(To)| (of {count})")
    value, count = pooled(main, "trim_e_to", lambda c: True)
    add("physical_trimmed_e_to_coverage", f"{value:.1%}",
        f"the same on the series trimmed to the dip, margin {DEFAULT_MARGIN:g} (of {count})")
    under = sum(1 for r in main if len(r[2]["trim_e_to"]) and r[2]["trim_e_to"].mean() < 0.9)
    add("physical_trimmed_e_to_conditions_under_90", f"{under} of {len(main)}",
        "conditions where |e(To)| of the trimmed series covers under 90 %")
    for n in sizes:
        ratios = np.concatenate([r[5] for r in main if condition_of(r)[1] == n and len(r[5])] or [np.array([])])
        add(f"physical_median_ratio_n{n}", fmt(float(np.median(ratios)) if len(ratios) else math.nan, 2),
            f"median of |error of To| / |e(To)| at N = {n}")
    by_n = [pooled(main, "root_e_to", lambda c, n=n: c[1] == n)[0] for n in sizes]
    add("physical_root_n_coverage", f"{min(by_n):.0%}–{max(by_n):.0%}",
        "coverage of |e(To)| / sqrt(N), lowest to highest over N")
    symmetric_gap = [c for c in {condition_of(r) for r in main} if c[5] == "gap" and c[0] in SYMMETRIC_SHAPES]
    wins = [c for c in symmetric_gap if rms.get((c, "to_sym"), math.nan) < rms.get((c, "to"), math.nan)]
    add("physical_sym_better_gap", f"{len(wins)} of {len(symmetric_gap)}",
        "gap conditions of the symmetric shapes (" + ", ".join(SYMMETRIC_SHAPES) + ") where To(.5) has the "
        "lower RMS error")
    skewed = [c for c in {condition_of(r) for r in main} if c[0] == "skewed"]
    wins = [c for c in skewed if rms.get((c, "to"), math.nan) < rms.get((c, "to_sym"), math.nan)]
    add("physical_to_better_skewed", f"{len(wins)} of {len(skewed)}", "conditions of the skewed dip where To has the "
        "lower RMS error")
    top, n = max(snrs), max(sizes)
    before = rms.get(((("small_disc", n, top, 4.0, "white", "uniform")), "to"), math.nan)
    after = rms.get(((("small_disc", n, top, 4.0, "white", "uniform")), f"trim{DEFAULT_MARGIN:g}_to"), math.nan)
    add("physical_trim_gain", f"{fmt(before, 2)} → {fmt(after, 2)}",
        f"RMS error of To (durations) on the small disc, N = {n}, SNR {top:g}, window 4, as it is and trimmed")
    warned = [condition_of(r) for r in main
              if len(r[2]["mostly_baseline"]) and r[2]["mostly_baseline"].mean() >= 0.5]
    helped = [c for c in warned if rms.get((c, f"trim{DEFAULT_MARGIN:g}_to"), math.nan) < rms.get((c, "to"), math.nan)]
    add("physical_mostly_baseline_helps", f"{len(helped)} of {len(warned)}", "conditions of the main grid where "
        "mostly-baseline came on for half the series or more and trimming lowered the RMS error of To")
    quiet = [c for c in {condition_of(r) for r in main} if c not in warned]
    helped = [c for c in quiet if rms.get((c, f"trim{DEFAULT_MARGIN:g}_to"), math.nan) < rms.get((c, "to"), math.nan)]
    add("physical_quiet_trim_helps", f"{len(helped)} of {len(quiet)}", "the other conditions of the main grid "
        "where trimming lowered it")
    value, count = pooled(main, "trim_mostly_baseline", lambda c: True)
    add("physical_trimmed_mostly_baseline", f"{value:.1%}", f"trimmed series that still get mostly-baseline "
        f"(of {count})")
    groups = bootstrap_groups(results, sizes)
    for claim in BOOTSTRAP_CLAIMS:
        value, count = pooled(results, claim, lambda c: c[1] >= 64 and kind_of(c) in GOAL_KINDS)
        add(f"bootstrap_{claim}_pooled", f"{value:.0%}", f"coverage of the bootstrap's {CLAIM_LABELS[claim]}, "
            f"N >= 64, pooled over the main grid and the noises of the goal (of {count})")
        values = [v for (c, _, _, k), (v, _) in groups.items() if c == claim and k in GOAL_KINDS]
        inside = sum(1 for v in values if GROUP_GOAL[0] <= v <= GROUP_GOAL[1])
        if values:
            add(f"bootstrap_{claim}_groups", f"{min(values):.0%}–{max(values):.0%}, {inside} of {len(values)} "
                "within 50–85%", "the same per shape x N x noise group: lowest to highest")
    out = [f"Made by `{command}` from its own runs (docs/accuracy/physical_summary.md gives the tables).", "",
           "| claim | figure | what it is |", "|---|---|---|"]
    out += [f"| {key} | {figure.replace('%', ' %')} | {what} |" for key, figure, what in rows]
    return "\n".join(out)


def plot_floor(results, sizes, snr, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    rms = rms_table(results)
    colours = {16: "#1f77b4", 64: "#2ca02c", 256: "#e69f00", 512: "#d62728"}
    figure, axes = plt.subplots(1, len(SHAPES), figsize=(16, 4.2), sharey=True)
    for ax, shape in zip(axes, SHAPES):
        for n in sizes:
            for method, line, label in (("to", "-", "as it is"), (f"trim{DEFAULT_MARGIN:g}_to", "--", "trimmed"),
                                        ("curve_fit", ":", "curve_fit")):
                values = [rms.get(((shape, n, snr, w, "white", "uniform"), method), math.nan) for w in WINDOWS]
                ax.plot(WINDOWS, values, color=colours[n], linestyle=line, marker="o", markersize=3,
                        label=f"N = {n}, {label}")
        ax.set_yscale("log")
        ax.set_xticks(WINDOWS)
        ax.set_xlabel("window (dip durations)")
        ax.set_title(shape)
        ax.grid(True, color="#e4e4e4")
    axes[0].set_ylabel(f"RMS error of To (durations), SNR {snr:g}")
    handles, labels = axes[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="lower center", ncol=len(sizes), fontsize=8, frameon=False)
    figure.suptitle("KAV's To on physical dips against the window's width: as it is (solid), trimmed to the dip "
                    f"(dashed, margin {DEFAULT_MARGIN:g}), curve_fit of the true profile (dotted); white noise, uniform")
    figure.tight_layout(rect=(0, 0.14, 1, 1))
    figure.savefig(path, dpi=72)
    plt.close(figure)


def write_csv(results, path):
    columns = ["shape", "n", "snr", "window", "noise", "cadence", "method", "realisations", "failure_rate", "bias",
               "rms"]
    with open(path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=columns, lineterminator="\n")
        writer.writeheader()
        for r in results:
            for row in r[1]:
                writer.writerow({k: (f"{v:.6g}" if isinstance(v, float) else v) for k, v in row.items()})


def main():
    global CONDITIONS_BY_INDEX
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="CI size: N 16 and 64, two SNRs, 2 realisations")
    parser.add_argument("--realisations", type=int)
    parser.add_argument("--replicates", type=int)
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    parser.add_argument("--out", help="folder for the table, summary and plot")
    arguments = parser.parse_args()
    sizes, snrs = (QUICK["sizes"], QUICK["snrs"]) if arguments.quick else (SIZES, SNRS)
    realisations = arguments.realisations or (QUICK["realisations"] if arguments.quick else FULL_REALISATIONS)
    replicates = arguments.replicates or (QUICK["replicates"] if arguments.quick else FULL_REPLICATES)
    scratch = None
    if arguments.out:
        out = arguments.out
    elif arguments.quick:
        out = scratch = tempfile.mkdtemp(prefix="kav-physical-quick-")
    else:
        out = os.path.join(REPOSITORY, "docs", "accuracy")
    os.makedirs(out, exist_ok=True)
    start_worker()
    CONDITIONS_BY_INDEX = condition_list()
    conditions = condition_list(sizes, snrs)
    command = "/usr/bin/python3 tools/accuracy/physical.py" + (" --quick" if arguments.quick else "")
    started = time.monotonic()
    results = run_study(conditions, realisations, replicates, arguments.jobs)
    seconds = time.monotonic() - started
    main_results = [r for r in results if is_main(condition_of(r))]
    text = summary(main_results, [c for c in conditions if is_main(c)], sizes, snrs, command, seconds,
                   arguments.jobs, realisations, replicates)
    text += "\n" + bootstrap_text(results, sizes)
    misses = goals(results, sizes)
    text += "\nBootstrap groups outside their goal (50–85 % per shape x N x noise group, 62–74 % pooled, N >= 64): " + (
        "; ".join(misses) if misses else "none") + "."
    study_files.write_claims(os.path.join(out, "claims.md"), "physical dips", claims(results, sizes, snrs, command))
    write_csv(results, os.path.join(out, "physical_results.csv"))
    with open(os.path.join(out, "physical_summary.md"), "w", encoding="utf-8") as f:
        f.write(text + "\n")
    plot_floor(results, sizes, max(snrs), os.path.join(out, "physical_floor.png"))
    document = os.path.join(REPOSITORY, "docs", "accuracy.md")
    updated = (not arguments.quick and os.path.abspath(out) == os.path.join(REPOSITORY, "docs", "accuracy")
               and study_files.update_document(document, "<!-- physical dips: begin -->",
                                                 "<!-- physical dips: end -->", text))
    print(f"physical: {len(conditions)} conditions x {realisations} realisations in {seconds:.1f} s on "
          f"{arguments.jobs} processes" + (f"; results in {out}" if not scratch else "") +
          (" and docs/accuracy.md" if updated else ""))
    if arguments.quick:
        problems = check_quick(results)
        return study_files.quick_check_status("physical", problems, scratch)
    return 0


def check_quick(results):
    """What even the quick size must show, or the study is broken."""
    problems = []
    rms = rms_table(results)
    for shape in SHAPES:
        fit = rms.get(((shape, 64, 10000.0, 2.0, "white", "uniform"), "curve_fit"), math.nan)
        if not fit < 0.01:
            problems.append(f"curve_fit of the {shape} dip at N = 64, SNR 1e4 is off by {fit:.3g} durations")
        for method in ("to", f"trim{DEFAULT_MARGIN:g}_to"):
            value = rms.get(((shape, 64, 10000.0, 2.0, "white", "uniform"), method), math.nan)
            if not value < 0.1:
                problems.append(f"{method} on the {shape} dip at N = 64, SNR 1e4 is off by {value:.3g} durations")
    return problems


if __name__ == "__main__":
    sys.exit(main())
