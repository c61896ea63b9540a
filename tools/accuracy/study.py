#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How accurate is KAV? A Monte-Carlo study of its To, To(.5) and |e(To)|.

Dips of known minimum position t0, placed at random sub-sample positions, are
sampled, given Gaussian noise and analysed by KAV and by six peers, side by
side on the same series:

  kav_to        KAV's optimal extremum point To
  kav_to_sym    KAV's symmetric extremum point To(.5)
  lowest        the time of the lowest sample
  parabola3     the vertex of the parabola through the lowest sample and its
                two neighbours
  parabola_lsq  the vertex of a least-squares parabola over the samples below
                half depth
  curve_fit     scipy.optimize.curve_fit of the model the dip was made from,
                with its one-sigma error from the covariance
  centroid      the centroid of the inverted signal below half depth

Per condition (shape, N, noise, sampling) and method: bias and RMS error in
sampling steps, failure rate; for KAV's |e(To)| and curve_fit's one-sigma:
the median of |error| / reported error (0.674 for a calibrated one-sigma
error) and the share of runs with |error| <= reported error (68 % for one).

Usage:
  /usr/bin/python3 tools/accuracy/study.py            full size, writes docs/accuracy/
  /usr/bin/python3 tools/accuracy/study.py --quick    CI size, writes a scratch folder

Every condition has a seed of its own, so the results do not depend on the
number of processes. Needs numpy, scipy and matplotlib (Debian: python3-numpy
python3-scipy python3-matplotlib) and KAV: the Python module `kav` if it can
be imported (from the build folder too), otherwise the `kav` program.
"""

import argparse
import csv
import math
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile
import time
import warnings

import numpy as np
from scipy.optimize import OptimizeWarning, curve_fit

import study_files

REPOSITORY = study_files.REPOSITORY
SEED = 20261224

SHAPES = ["gaussian", "lorentzian", "asymmetric", "flat", "parabola"]
SIZES = [16, 64, 256, 512]
NOISES = [0.001, 0.01, 0.05, 0.2]  # sigma relative to the depth of the dip
SAMPLINGS = ["regular", "jittered"]
METHODS = ["kav_to", "kav_to_sym", "lowest", "parabola3", "parabola_lsq", "curve_fit", "centroid"]
# Methods that report an error of their own, and which column holds it.
REPORTED = {"kav_to": "|e(To)|", "kav_to_sym": "|e(To)| of To(.5)", "curve_fit": "one sigma"}

FULL_REALISATIONS = 4000
QUICK_REALISATIONS = 12
# A jittered sample lies up to this many steps from its regular place.
JITTER = 0.4
LN2 = math.log(2.0)


# ---------------------------------------------------------------------------
# The dips: depth 1 below a baseline of 1, half width at half depth N / 8
# (the asymmetric one N / 12 on the left and N / 6 on the right, its minimum
# moved left so that both flanks fit), the parabola reaching 1 at the ends.


def gaussian(t, t0, depth, base, width):
    return base - depth * np.exp(-LN2 * ((t - t0) / width) ** 2)


def lorentzian(t, t0, depth, base, width):
    return base - depth / (1.0 + ((t - t0) / width) ** 2)


def asymmetric(t, t0, depth, base, left, right):
    width = np.where(t < t0, left, right)
    return base - depth * np.exp(-LN2 * ((t - t0) / width) ** 2)


def flat(t, t0, depth, base, width):
    return base - depth * np.exp(-LN2 * ((t - t0) / width) ** 4)


def parabola(t, t0, curvature, bottom):
    return bottom + curvature * (t - t0) ** 2


MODELS = {"gaussian": gaussian, "lorentzian": lorentzian, "asymmetric": asymmetric, "flat": flat,
          "parabola": parabola, "gaussian_wide": gaussian}
# Beside the main conditions: how much the results owe to the flat baseline
# on either side of the dip. The wide Gaussian has twice the half width, so
# the series ends two half widths from the minimum (6 % of the depth below
# the baseline) instead of four.
SENSITIVITY_SHAPES = ["gaussian_wide"]


def true_parameters(shape, n, t0):
    if shape == "asymmetric":
        return (t0, 1.0, 1.0, n / 12.0, n / 6.0)
    if shape == "parabola":
        return (t0, 1.0 / (n / 2.0) ** 2, 0.0)
    if shape == "gaussian_wide":
        return (t0, 1.0, 1.0, n / 4.0)
    return (t0, 1.0, 1.0, n / 8.0)


def make_series(rng, shape, n, noise, sampling):
    """One realisation: float32 times and values (what KAV reads) and t0."""
    centre = (n - 1) / 2.0 - (n / 10.0 if shape == "asymmetric" else 0.0)
    t0 = centre + rng.uniform(-0.5, 0.5)
    t = np.arange(n, dtype=np.float64)
    if sampling == "jittered":
        t = t + rng.uniform(-JITTER, JITTER, n)
    x = MODELS[shape](t, *true_parameters(shape, n, t0)) + rng.normal(0.0, noise, n)
    return t.astype(np.float32), x.astype(np.float32), t0


# ---------------------------------------------------------------------------
# KAV, behind one function: analyse(t, x) -> (To, To(.5), |e(To)|, |e(To)| of
# To(.5)), or KavFailure when KAV refuses the series or a fault ends the run.


class KavFailure(Exception):
    pass


def module_backend():
    """The Python module's analyse, or None where it cannot be imported."""
    kav = study_files.import_kav()
    if kav is None:
        return None

    def analyse(t, x):
        try:
            a = kav.analyse(t, x)
        except kav.KavError as failure:
            raise KavFailure(getattr(failure, "message", str(failure))) from None
        return (a.extremum, a.symmetric_extremum, a.error, a.symmetric_error, a.level_count)

    return analyse


class BinaryBackend:
    """Runs the `kav` program on a series file in a scratch folder and reads
    the results from its report (seven significant digits)."""

    LABELS = {
        "Optimum under Symmetry :  To(.5)=": 1,
        "Computed Error :         |e(To)|=": 3,
        "Optimal Extremum Point:    To=": 0,
        "Computed Error:       |e(To)|=": 2,
    }

    def __init__(self, program, scratch):
        self.program = program
        self.folder = os.path.join(scratch, f"worker-{os.getpid()}")
        os.makedirs(self.folder, exist_ok=True)

    def __call__(self, t, x):
        series = os.path.join(self.folder, "series.dat")
        report = os.path.join(self.folder, "report.txt")
        if os.path.exists(report):
            os.remove(report)
        with open(series, "w", newline="") as f:
            # The exact value of each float32, so that kav reads the same number.
            f.write("".join(f"{float(a)!r} {float(b)!r}\r\n" for a, b in zip(t, x)))
        run = subprocess.run([self.program], input=b"series.dat\nreport.txt\n", cwd=self.folder,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
        console = run.stdout.decode("latin-1")
        if "? Error" in console or not os.path.exists(report):
            shown = [line for line in console.splitlines() if line.startswith("? Error: ")]
            raise KavFailure(shown[0][len("? Error: "):].strip() if shown else "no report")
        values = [None] * 4
        with open(report, encoding="latin-1") as f:
            for line in f:
                text = line.strip()
                for label, index in self.LABELS.items():
                    if text.startswith(label.strip()):
                        values[index] = float(text[len(label.strip()):])
        if None in values:
            raise KavFailure("report without results")
        return tuple(values) + (None,)  # the level count is not read from the report


BACKEND = None


def start_backend(choice, program, scratch):
    global BACKEND
    if choice in ("auto", "module"):
        BACKEND = module_backend()
        if BACKEND is not None:
            return "the Python module kav"
        if choice == "module":
            sys.exit("study: the Python module kav cannot be imported (build it, or use --backend binary)")
    if not (program and os.access(program, os.X_OK)):
        sys.exit(f"study: no kav program at {program} (build it, or name it with --kav)")
    BACKEND = BinaryBackend(os.path.abspath(program), scratch)
    return f"the program {os.path.relpath(program, REPOSITORY)}"


# ---------------------------------------------------------------------------
# The peers.


def half_depth_region(t, x):
    """The samples below half depth: halfway between the bottom and the lower
    of the two ends (each the median of its first sixteenth of the samples).
    The region is found on a moving average over about N / 32 samples, so
    that one noisy sample neither cuts it nor starts it far out in a flank;
    it is the contiguous run around the average's lowest point. Returns the
    first index, the index after the last, the level and the ends' value."""
    n = len(x)
    k = max(2, n // 16)
    base = min(np.median(x[:k]), np.median(x[-k:]))
    span = max(3, (n // 32) | 1)
    smooth = np.convolve(x, np.ones(span) / span, mode="same")
    # The average's ends see fewer samples: they take the samples themselves.
    half = span // 2
    smooth[:half], smooth[n - half:] = x[:half], x[n - half:]
    low = int(np.argmin(smooth))
    level = 0.5 * (base + smooth[low])
    first = low
    while first > 0 and smooth[first - 1] < level:
        first -= 1
    last = low
    while last < n - 1 and smooth[last + 1] < level:
        last += 1
    return first, last + 1, level, base


def three_point_vertex(t, x):
    i = int(np.argmin(x))
    if i == 0 or i == len(x) - 1:
        return None
    (t1, t2, t3), (y1, y2, y3) = t[i - 1:i + 2], x[i - 1:i + 2]
    denominator = (t1 - t2) * (t1 - t3) * (t2 - t3)
    a = (t3 * (y2 - y1) + t2 * (y1 - y3) + t1 * (y3 - y2)) / denominator
    b = (t3 * t3 * (y1 - y2) + t2 * t2 * (y3 - y1) + t1 * t1 * (y2 - y3)) / denominator
    return -b / (2.0 * a) if a > 0 else None


def least_squares_vertex(t, x, region):
    first, end = region[0], region[1]
    if end - first < 3:
        return None
    origin = t[first:end].mean()
    a, b, _ = np.polyfit(t[first:end] - origin, x[first:end], 2)
    return origin - b / (2.0 * a) if a > 0 else None


def centroid(t, x, region):
    first, end, level = region[0], region[1], region[2]
    weights = level - x[first:end]
    total = weights.sum()
    return float((t[first:end] * weights).sum() / total) if total > 0 else None


def fitted_minimum(shape, t, x, region):
    """curve_fit of the shape's model from a start read off the data: the
    lowest sample, the depth below the ends, half the width below half depth."""
    first, end, _, base = region
    low = int(np.argmin(x))
    if shape == "parabola":
        c2, c1, c0 = np.polyfit(t - t[low], x, 2)
        start = [t[low], max(c2, 1e-12), x[low]]
    else:
        width = max(0.5 * (t[end - 1] - t[first]), 1.0)
        start = [t[low], base - x[low], base] + [width] * (2 if shape == "asymmetric" else 1)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", OptimizeWarning)
        warnings.simplefilter("ignore", RuntimeWarning)
        try:
            parameters, covariance = curve_fit(MODELS[shape], t, x, p0=start, maxfev=4000)
        except (RuntimeError, ValueError):
            return None, None
    sigma = math.sqrt(covariance[0, 0]) if np.isfinite(covariance[0, 0]) and covariance[0, 0] >= 0 else None
    if sigma is None:
        return None, None
    return float(parameters[0]), sigma


def estimate_all(shape, t32, x32):
    """Every method's estimate of t0 (None where it fails) and, for those that
    report one, its error."""
    estimates, reported = {}, {}
    try:
        to, to_sym, error, error_sym, level_count = BACKEND(t32, x32)
        estimates.update(kav_to=to, kav_to_sym=to_sym)
        reported.update(kav_to=error, kav_to_sym=error_sym, level_count=level_count)
    except KavFailure as failure:
        estimates.update(kav_to=None, kav_to_sym=None)
        reported["kav_failure"] = str(failure)
    t, x = t32.astype(np.float64), x32.astype(np.float64)
    region = half_depth_region(t, x)
    estimates["lowest"] = float(t[np.argmin(x)])
    estimates["parabola3"] = three_point_vertex(t, x)
    estimates["parabola_lsq"] = least_squares_vertex(t, x, region)
    estimates["curve_fit"], reported["curve_fit"] = fitted_minimum(shape, t, x, region)
    estimates["centroid"] = centroid(t, x, region)
    # An estimate outside the sampled span, or not a number, is a failure.
    for method, value in estimates.items():
        if value is not None and not (np.isfinite(value) and t[0] <= value <= t[-1]):
            estimates[method] = None
    return estimates, reported


# ---------------------------------------------------------------------------
# One condition: its realisations and their statistics.


def run_condition(job):
    index, (shape, n, noise, sampling), realisations = job
    rng = np.random.default_rng([SEED, index])
    errors = {m: [] for m in METHODS}
    ratios = {m: [] for m in REPORTED}
    covered = {m: [] for m in REPORTED}
    zero_errors = []  # true errors of To where KAV reports |e(To)| = 0
    zero_levels = {}  # how many level sets those runs had: "1", "2", "3+"
    kav_failures = {}  # message: count
    for _ in range(realisations):
        t, x, t0 = make_series(rng, shape, n, noise, sampling)
        estimates, reported = estimate_all(shape, t, x)
        if "kav_failure" in reported:
            kav_failures[reported["kav_failure"]] = kav_failures.get(reported["kav_failure"], 0) + 1
        for method in METHODS:
            value = estimates[method]
            if value is None:
                errors[method].append(math.nan)
                continue
            error = value - t0
            errors[method].append(error)
            if method in REPORTED:
                claim = reported.get(method)
                covered[method].append(abs(error) <= claim)
                if claim > 0:
                    ratios[method].append(abs(error) / claim)
                elif method == "kav_to":
                    zero_errors.append(error)
                    levels = reported["level_count"]
                    key = "unknown" if levels is None else str(levels) if levels <= 2 else "3+"
                    zero_levels[key] = zero_levels.get(key, 0) + 1
    rows = []
    for method in METHODS:
        e = np.array(errors[method])
        ok = e[np.isfinite(e)]
        row = {
            "shape": shape, "n": n, "noise": noise, "sampling": sampling, "method": method,
            "realisations": realisations, "failure_rate": 1.0 - len(ok) / realisations,
            "bias": float(ok.mean()) if len(ok) else math.nan,
            "rms": float(math.sqrt((ok ** 2).mean())) if len(ok) else math.nan,
            "median_abs": float(np.median(np.abs(ok))) if len(ok) else math.nan,
            "median_ratio": math.nan, "coverage": math.nan, "zero_reports": math.nan,
            "zero_report_rms": math.nan, "zero_report_levels": "",
        }
        if method in REPORTED and covered[method]:
            row["median_ratio"] = float(np.median(ratios[method])) if ratios[method] else math.nan
            row["coverage"] = float(np.mean(covered[method]))
        if method == "kav_to":
            row["zero_reports"] = len(zero_errors)
            if zero_errors:
                row["zero_report_rms"] = float(math.sqrt(np.mean(np.square(zero_errors))))
                row["zero_report_levels"] = " ".join(f"{k}:{v}" for k, v in sorted(zero_levels.items()))
        rows.append(row)
    # The single runs behind the calibration, for statistics pooled over
    # conditions.
    samples = {m: (np.array(ratios[m]), np.array(covered[m], dtype=bool)) for m in REPORTED}
    samples["kav_failures"] = kav_failures
    return index, rows, samples


def conditions(shapes=None):
    """The main conditions, or those of the given shapes."""
    return [(s, n, noise, sampling) for s in (shapes or SHAPES) for n in SIZES for noise in NOISES
            for sampling in SAMPLINGS]


def all_conditions():
    return conditions() + conditions(SENSITIVITY_SHAPES)


def run_study(realisations, jobs, backend, program, scratch):
    work = [(i, c, realisations) for i, c in enumerate(all_conditions())]
    with multiprocessing.Pool(jobs, initializer=start_backend, initargs=(backend, program, scratch)) as pool:
        results = sorted(pool.imap_unordered(run_condition, work), key=lambda r: r[0])
    rows = [row for _, condition_rows, _ in results for row in condition_rows]
    samples = [(all_conditions()[i], s) for i, _, s in results if all_conditions()[i][0] in SHAPES]
    return rows, samples


# ---------------------------------------------------------------------------
# What the study writes: the full table, the summary with its compact tables,
# and the plots.

COLUMNS = ["shape", "n", "noise", "sampling", "method", "realisations", "failure_rate", "bias", "rms",
           "median_abs", "median_ratio", "coverage", "zero_reports", "zero_report_rms", "zero_report_levels"]
LABELS = {"kav_to": "KAV To", "kav_to_sym": "KAV To(.5)", "lowest": "lowest sample",
          "parabola3": "3-point parabola", "parabola_lsq": "LSQ parabola", "curve_fit": "curve_fit",
          "centroid": "centroid"}
ONE_SIGMA_MEDIAN = 0.6745  # the median of |z| for a standard normal z


def write_csv(rows, path):
    with open(path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=COLUMNS, lineterminator="\n")
        writer.writeheader()
        for row in rows:
            writer.writerow({k: (f"{v:.6g}" if isinstance(v, float) else v) for k, v in row.items()})


def lookup(rows):
    return {(r["shape"], r["n"], r["noise"], r["sampling"], r["method"]): r for r in rows}


def geometric_mean(values):
    values = [v for v in values if np.isfinite(v) and v > 0]
    return float(np.exp(np.mean(np.log(values)))) if values else math.nan


def pooled_calibration(samples, method, select=lambda condition: True):
    """Median of |error| / reported error and the coverage over the runs of
    the selected conditions, and the number of runs."""
    ratios = [s[method][0] for c, s in samples if select(c)]
    covered = [s[method][1] for c, s in samples if select(c)]
    ratios = np.concatenate(ratios) if ratios else np.array([])
    covered = np.concatenate(covered) if covered else np.array([], dtype=bool)
    median = float(np.median(ratios)) if len(ratios) else math.nan
    return median, float(covered.mean()) if len(covered) else math.nan, len(covered)


def fmt(value, digits=3):
    if value is None or not np.isfinite(value):
        return "–"
    if value == 0:
        return "0"
    if abs(value) >= 100:
        return f"{value:.0f}"
    return f"{value:.{digits}g}"


def headline(rows, samples):
    table = lookup(rows)
    ratios = [table[c + ("kav_to",)]["rms"] / table[c + ("curve_fit",)]["rms"] for c in conditions()]
    ratios = np.array([r for r in ratios if np.isfinite(r)])
    median, coverage, count = pooled_calibration(samples, "kav_to")
    fit_median, fit_coverage, _ = pooled_calibration(samples, "curve_fit")
    # k(N), the multiple of |e(To)| that makes one sigma, as a power of N.
    ks = [pooled_calibration(samples, "kav_to", lambda c, n=n: c[1] == n)[0] / ONE_SIGMA_MEDIAN for n in SIZES]
    slope, intercept = np.polyfit(np.log(SIZES), np.log(ks), 1)
    return {
        "k_scale": float(np.exp(intercept)),
        "k_power": float(-slope),
        "rms_ratio_median": float(np.median(ratios)),
        "rms_ratio_low": float(np.percentile(ratios, 10)),
        "rms_ratio_high": float(np.percentile(ratios, 90)),
        "kav_better_share": float(np.mean(ratios < 1.0)),
        "calibration_median": median,
        "coverage": coverage,
        "runs": count,
        "zero_reports": int(sum(table[c + ("kav_to",)]["zero_reports"] for c in conditions())),
        "kav_failures": int(round(sum(table[c + ("kav_to",)]["failure_rate"] * table[c + ("kav_to",)]["realisations"]
                                      for c in conditions()))),
        "series": int(sum(table[c + ("kav_to",)]["realisations"] for c in conditions())),
        "fit_calibration_median": fit_median,
        "fit_coverage": fit_coverage,
    }


def claims(samples, head, command):
    """The figures the documents quote, as a table: docs/accuracy/claims.md's part of this study."""
    rows = [("e_to_coverage", f"{head['coverage']:.0%}", f"runs with |error of To| <= |e(To)| (of {head['runs']})"),
            ("median_ratio", fmt(head["calibration_median"], 2), "median of |error of To| / |e(To)|")]
    root_n = []
    for n in SIZES:
        ratios = np.concatenate([s["kav_to"][0] for c, s in samples if c[1] == n] or [np.array([])])
        rows.append((f"median_ratio_n{n}", fmt(float(np.median(ratios)), 2),
                     f"median of |error of To| / |e(To)| at N = {n}"))
        root_n.append(float(np.mean(ratios <= 1.0 / math.sqrt(n))))
    rows.append(("root_n_coverage", f"{min(root_n):.0%}–{max(root_n):.0%}",
                 "coverage of |e(To)| / sqrt(N), lowest to highest over N"))
    rows.append(("k_fit", f"{fmt(head['k_scale'])} N^-{head['k_power']:.2f}",
                 "the multiple of |e(To)| that makes one sigma, fitted over N"))
    out = [f"Made by `{command}` (docs/accuracy/summary.md gives the tables).", "",
           "| claim | figure | what it is |", "|---|---|---|"]
    return "\n".join(out + [f"| {key} | {figure.replace('%', ' %')} | {what} |" for key, figure, what in rows])


def failure_list(samples):
    """Each message of KAV's failures, how often, and where."""
    where = {}
    for (shape, n, noise, _), s in samples:
        for message, count in s["kav_failures"].items():
            places = where.setdefault(message, {})
            places[(n, noise, shape)] = places.get((n, noise, shape), 0) + count
    texts = []
    for message, places in sorted(where.items()):
        total = sum(places.values())
        groups = {}
        for (n, noise, shape), count in places.items():
            groups.setdefault((n, noise), []).append(f"{shape} {count}")
        located = "; ".join(f"N = {n}, noise {noise:g}: " + ", ".join(shapes) for (n, noise), shapes in sorted(groups.items()))
        texts.append(f"\"{message}\" {total} times ({located})")
    return texts


def summary_text(rows, samples, head, command, seconds, cpu, jobs, backend, realisations):
    table = lookup(rows)
    out = [f"Made by `{command}`: {realisations} realisations per condition "
           f"({len(conditions())} conditions and {len(conditions(SENSITIVITY_SHAPES))} of the wide Gaussian, "
           f"{realisations * len(all_conditions())} series), "
           f"KAV through {backend}, in {seconds:.0f} s on {jobs} processes ({cpu:.0f} s of processor time).", ""]
    out += ["Headline figures (all conditions):", "",
            f"- RMS error of KAV's To divided by that of curve_fit: median {fmt(head['rms_ratio_median'])} "
            f"over the conditions (10th to 90th percentile {fmt(head['rms_ratio_low'])} to "
            f"{fmt(head['rms_ratio_high'])}); KAV's To is the more accurate in "
            f"{head['kav_better_share']:.0%} of the conditions.",
            f"- Median of |error of To| / |e(To)|: {fmt(head['calibration_median'])} (a one-sigma error "
            f"gives 0.674); of curve_fit's error / its one sigma: {fmt(head['fit_calibration_median'])}.",
            f"- Share of runs with |error of To| <= |e(To)|: {head['coverage']:.1%} (one sigma: 68 %); "
            f"curve_fit's: {head['fit_coverage']:.1%}.",
            f"- One sigma of To is about k |e(To)| with k = {fmt(head['k_scale'])} N^-{head['k_power']:.2f} "
            f"(a least-squares fit to the pooled k of the four N below).",
            f"- |e(To)| = 0 reported in {head['zero_reports']} of {head['runs']} runs; KAV refused the series "
            f"or a fault ended its run in {head['kav_failures']} of {head['series']}"
            + (": " + "; ".join(failure_list(samples)) if head["kav_failures"] else "") + ".", ""]

    out += ["RMS error in sampling steps, regular sampling, N = 64 (every N and the jittered sampling: "
            "results.csv):", "",
            "| shape | noise | " + " | ".join(LABELS[m] for m in METHODS) + " |",
            "|---|---|" + "---|" * len(METHODS)]
    for shape in SHAPES:
        for noise in NOISES:
            cells = [fmt(table[(shape, 64, noise, "regular", m)]["rms"]) for m in METHODS]
            out.append(f"| {shape} | {noise:g} | " + " | ".join(cells) + " |")
    out.append("")

    peers = [m for m in METHODS if m != "kav_to"]
    out += ["RMS error of KAV's To divided by each peer's, geometric mean over the four noise levels and "
            "both samplings (below 1: KAV's To is the more accurate):", "",
            "| shape | N | " + " | ".join(LABELS[m] for m in peers) + " |",
            "|---|---|" + "---|" * len(peers)]
    for shape in SHAPES:
        for n in SIZES:
            cells = []
            for m in peers:
                ratios = [table[(shape, n, noise, sp, "kav_to")]["rms"] / table[(shape, n, noise, sp, m)]["rms"]
                          for noise in NOISES for sp in SAMPLINGS]
                cells.append(fmt(geometric_mean(ratios)))
            out.append(f"| {shape} | {n} | " + " | ".join(cells) + " |")
    out.append("")

    out += ["Calibration of |e(To)|, pooled over shapes and samplings: the median of |error| / |e(To)|, the "
            "share of runs with |error| <= |e(To)|, and the multiple k of |e(To)| that makes a one-sigma "
            "error (k = median / 0.674):", "",
            "| N | noise | median ratio | coverage | k |", "|---|---|---|---|---|"]
    for n in SIZES:
        for noise in [None] + NOISES:
            median, coverage, _ = pooled_calibration(
                samples, "kav_to", lambda c, n=n, noise=noise: c[1] == n and (noise is None or c[2] == noise))
            label = "all" if noise is None else f"{noise:g}"
            out.append(f"| {n} | {label} | {fmt(median)} | {coverage:.1%} | {fmt(median / ONE_SIGMA_MEDIAN)} |")
    out.append("")

    out += ["How much of this the baseline beside the dip makes: the Gaussian with twice the half width "
            "(the series ends two half widths from the minimum instead of four), regular sampling, RMS error "
            "in steps:", "",
            "| N | noise | KAV To, HWHM N/8 | KAV To, HWHM N/4 | curve_fit, N/8 | curve_fit, N/4 | "
            "ratio KAV / curve_fit, N/8 | ratio, N/4 |", "|---|---|---|---|---|---|---|---|"]
    for n in SIZES:
        for noise in NOISES:
            narrow = [table[("gaussian", n, noise, "regular", m)]["rms"] for m in ("kav_to", "curve_fit")]
            wide = [table[("gaussian_wide", n, noise, "regular", m)]["rms"] for m in ("kav_to", "curve_fit")]
            out.append(f"| {n} | {noise:g} | {fmt(narrow[0])} | {fmt(wide[0])} | {fmt(narrow[1])} | {fmt(wide[1])} | "
                       f"{fmt(narrow[0] / narrow[1])} | {fmt(wide[0] / wide[1])} |")
    out.append("")

    zero_rows = [r for r in rows if r["method"] == "kav_to" and r["zero_reports"] > 0 and r["shape"] in SHAPES]
    if zero_rows:
        out += ["Where KAV reports |e(To)| = 0, how many level sets those runs had (1, 2, or 3 and more, where "
                "the centroid variance rounded to zero or below), and the RMS of the true error of To there:", "",
                "| shape | N | noise | sampling | runs with 0 | level sets: runs | RMS error there |",
                "|---|---|---|---|---|---|---|"]
        for r in zero_rows:
            levels = ", ".join(part.replace(":", ": ") for part in r["zero_report_levels"].split())
            out.append(f"| {r['shape']} | {r['n']} | {r['noise']:g} | {r['sampling']} | {r['zero_reports']} | "
                       f"{levels} | {fmt(r['zero_report_rms'])} |")
    else:
        out.append("KAV reported |e(To)| = 0 in none of the runs.")
    return "\n".join(out)


N_COLOURS = {16: "#1f77b4", 64: "#2ca02c", 256: "#e69f00", 512: "#d62728"}


def pyplot():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    return plt


def plot_rms(rows, path):
    plt = pyplot()
    table = lookup(rows)
    styles = {"kav_to": ("#d62728", "o", "-", 2.2), "kav_to_sym": ("#2ca02c", "s", "--", 1.6),
              "lowest": ("#7f7f7f", "v", ":", 1.2), "parabola3": ("#9467bd", "^", ":", 1.2),
              "parabola_lsq": ("#8c564b", "D", "-.", 1.2), "curve_fit": ("#1f77b4", "*", "-", 1.8),
              "centroid": ("#e69f00", "x", "-.", 1.2)}
    figure, axes = plt.subplots(len(SIZES), len(SHAPES), figsize=(15, 11), sharex=True)
    for i, n in enumerate(SIZES):
        for j, shape in enumerate(SHAPES):
            ax = axes[i][j]
            for m in METHODS:
                colour, marker, line, width = styles[m]
                ax.plot(NOISES, [table[(shape, n, noise, "regular", m)]["rms"] for noise in NOISES], color=colour,
                        marker=marker, linestyle=line, linewidth=width, markersize=4, label=LABELS[m])
            ax.set_xscale("log")
            ax.set_yscale("log")
            ax.grid(True, which="major", color="#e4e4e4")
            if i == 0:
                ax.set_title(shape)
            if j == 0:
                ax.set_ylabel(f"N = {n}\nRMS error (steps)")
            if i == len(SIZES) - 1:
                ax.set_xlabel("noise sigma / depth")
    handles, labels = axes[0][0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="upper center", ncol=len(METHODS), frameon=False, bbox_to_anchor=(0.5, 0.975))
    figure.suptitle("RMS error of the minimum's position against noise, regular sampling", y=0.995)
    figure.tight_layout(rect=(0, 0, 1, 0.95))
    figure.savefig(path, dpi=72)
    plt.close(figure)


def plot_calibration(samples, path):
    plt = pyplot()
    figure, (left, right) = plt.subplots(1, 2, figsize=(12, 5.4))
    for method, line, label in (("kav_to", "-", "KAV |e(To)|"), ("curve_fit", ":", "curve_fit sigma")):
        for n in SIZES:
            medians, coverages = [], []
            for noise in NOISES:
                median, coverage, _ = pooled_calibration(
                    samples, method, lambda c, n=n, noise=noise: c[1] == n and c[2] == noise)
                medians.append(median)
                coverages.append(coverage)
            left.plot(NOISES, medians, color=N_COLOURS[n], linestyle=line, marker="o", markersize=4,
                      label=f"{label}, N = {n}")
            right.plot(NOISES, coverages, color=N_COLOURS[n], linestyle=line, marker="o", markersize=4)
    left.axhline(ONE_SIGMA_MEDIAN, color="#222", linewidth=0.8)
    left.text(NOISES[0], ONE_SIGMA_MEDIAN * 0.84, "calibrated one sigma: 0.674", fontsize=9)
    left.set_xscale("log")
    left.set_yscale("log")
    left.set_xlabel("noise sigma / depth")
    left.set_ylabel("median |error| / reported error")
    left.set_title("True error against reported error")
    left.grid(True, color="#e4e4e4")
    right.axhline(0.6827, color="#222", linewidth=0.8)
    right.text(NOISES[0], 0.6, "calibrated one sigma: 68 %", fontsize=9)
    right.set_xscale("log")
    right.set_ylim(0, 1.02)
    right.set_xlabel("noise sigma / depth")
    right.set_ylabel("share of runs with |error| <= reported")
    right.set_title("Coverage")
    right.grid(True, color="#e4e4e4")
    ticks = [0.02, 0.05, 0.1, 0.2, 0.5, 1.0]
    left.set_yticks(ticks)
    left.set_yticklabels([f"{t:g}" for t in ticks])
    left.set_ylim(0.015, 1.3)
    handles, labels = left.get_legend_handles_labels()
    figure.legend(handles, labels, loc="lower center", ncol=4, fontsize=9, frameon=False)
    figure.suptitle("Calibration of KAV's |e(To)| (solid) and of curve_fit's one sigma (dotted), "
                    "pooled over shapes and samplings")
    figure.tight_layout(rect=(0, 0.1, 1, 1))
    figure.savefig(path, dpi=72)
    plt.close(figure)


def plot_ratio(rows, path):
    plt = pyplot()
    table = lookup(rows)
    figure, axes = plt.subplots(1, len(SHAPES), figsize=(15, 4), sharey=True)
    for ax, shape in zip(axes, SHAPES):
        for n in SIZES:
            for sampling, line in (("regular", "-"), ("jittered", "--")):
                ratios = [table[(shape, n, noise, sampling, "kav_to")]["rms"] /
                          table[(shape, n, noise, sampling, "curve_fit")]["rms"] for noise in NOISES]
                ax.plot(NOISES, ratios, color=N_COLOURS[n], linestyle=line, marker="o", markersize=3,
                        label=f"N = {n}" if sampling == "regular" else None)
        ax.axhline(1.0, color="#222", linewidth=0.8)
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_title(shape)
        ax.set_xlabel("noise sigma / depth")
        ax.grid(True, color="#e4e4e4")
    axes[0].set_ylabel("RMS(KAV To) / RMS(curve_fit)")
    axes[0].legend(fontsize=8)
    figure.suptitle("KAV's To against a least-squares fit of the matching model "
                    "(above 1: curve_fit is more accurate; dashed: jittered sampling)")
    figure.tight_layout()
    figure.savefig(path, dpi=72)
    plt.close(figure)


def check_quick(rows):
    """What even the quick size must show, or the study itself is broken."""
    table = lookup(rows)
    problems = []
    for shape in SHAPES:
        for method in METHODS:
            rates = [table[(shape, n, noise, sp, method)]["failure_rate"] for n in SIZES for noise in NOISES
                     for sp in SAMPLINGS]
            if np.mean(rates) > 0.5:
                problems.append(f"{method} fails on most {shape} series")
        for n in SIZES:
            fit = table[(shape, n, 0.001, "regular", "curve_fit")]["rms"]
            if not fit < 0.05:
                problems.append(f"curve_fit of the {shape} at N = {n}, noise 0.001 is off by {fit:.3g} steps")
            kav = table[(shape, n, 0.001, "regular", "kav_to")]["rms"]
            if not kav < 0.25 * n:
                problems.append(f"KAV's To for the {shape} at N = {n}, noise 0.001 is off by {kav:.3g} steps")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quick", action="store_true",
                        help=f"{QUICK_REALISATIONS} realisations per condition instead of {FULL_REALISATIONS}, "
                             "written to a scratch folder unless --out is given, and checked to be sane")
    parser.add_argument("--realisations", type=int, help="realisations per condition")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1),
                        help="worker processes (default: 8, or the cores there are)")
    parser.add_argument("--out", help="folder for results.csv, summary.md and the plots "
                                      "(default: docs/accuracy, or a scratch folder with --quick)")
    parser.add_argument("--backend", choices=["auto", "module", "binary"], default="auto",
                        help="how KAV runs: its Python module, its program, or the module where it imports")
    parser.add_argument("--kav", default=os.path.join(REPOSITORY, "build", "kav"),
                        help="the kav program for the binary backend (default: build/kav)")
    arguments = parser.parse_args()

    realisations = arguments.realisations or (QUICK_REALISATIONS if arguments.quick else FULL_REALISATIONS)
    scratch = None
    if arguments.out:
        out = arguments.out
    elif arguments.quick:
        out = scratch = tempfile.mkdtemp(prefix="kav-study-quick-")
    else:
        out = os.path.join(REPOSITORY, "docs", "accuracy")
    os.makedirs(out, exist_ok=True)
    # The series files of the kav program, one folder per worker.
    kav_scratch = tempfile.mkdtemp(prefix="kav-study-")
    backend = start_backend(arguments.backend, arguments.kav, kav_scratch)
    command = "/usr/bin/python3 tools/accuracy/study.py" + (" --quick" if arguments.quick else "")
    if arguments.realisations:
        command += f" --realisations {arguments.realisations}"

    started = time.monotonic()
    cpu_before = os.times()
    try:
        rows, samples = run_study(realisations, arguments.jobs, arguments.backend, arguments.kav, kav_scratch)
    finally:
        shutil.rmtree(kav_scratch, ignore_errors=True)
    seconds = time.monotonic() - started
    cpu_after = os.times()
    cpu = sum(getattr(cpu_after, f) - getattr(cpu_before, f) for f in ("user", "system", "children_user", "children_system"))

    write_csv(rows, os.path.join(out, "results.csv"))
    head = headline(rows, samples)
    summary = summary_text(rows, samples, head, command, seconds, cpu, arguments.jobs, backend, realisations)
    with open(os.path.join(out, "summary.md"), "w", encoding="utf-8") as f:
        f.write(summary + "\n")
    study_files.write_claims(os.path.join(out, "claims.md"), "first study", claims(samples, head, command))
    plot_rms(rows, os.path.join(out, "rms_vs_noise.png"))
    plot_calibration(samples, os.path.join(out, "calibration.png"))
    plot_ratio(rows, os.path.join(out, "kav_vs_curve_fit.png"))
    document = os.path.join(REPOSITORY, "docs", "accuracy.md")
    updated = (not arguments.quick and os.path.abspath(out) == os.path.join(REPOSITORY, "docs", "accuracy")
               and os.path.exists(document)
               and study_files.update_document(document, "<!-- study results: begin -->",
                                               "<!-- study results: end -->", summary))

    print(f"study: {len(all_conditions())} conditions x {realisations} realisations in {seconds:.1f} s "
          f"on {arguments.jobs} processes ({cpu:.0f} s of processor time), KAV through {backend}")
    print(f"study: RMS(KAV To) / RMS(curve_fit): median {head['rms_ratio_median']:.3g}; "
          f"median |error| / |e(To)|: {head['calibration_median']:.3g}; "
          f"|error| <= |e(To)| in {head['coverage']:.1%} of the runs")
    if not scratch:
        print(f"study: results in {out}" + (" and docs/accuracy.md" if updated else ""))
    if arguments.quick:
        problems = check_quick(rows)
        return study_files.quick_check_status("study", problems, scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
