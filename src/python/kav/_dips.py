# SPDX-License-Identifier: MIT
"""Many dips in one record: kav.find_dips, kav.analyse_dips, kav.fit_period
and kav.plot_dips, on kav-dips' detection, window rule, classes and fit."""

import math

from kav import _kav, _pandas_inputs

DIP_COLUMNS = ("dip", "class", "cycle", "t_from", "t_to", "depth", "residual")


def _record(t, x):
    """t as float64 seconds (date-times: since the first, which is returned
    as the origin) and x as float32, in time order."""
    import numpy as np

    t, x = _pandas_inputs.aligned(t, x)
    t = np.asarray(t)
    origin = None
    if t.dtype.kind == "M":
        origin = t[0] if len(t) else None
        seconds = (t - origin) / np.timedelta64(1, "ns") * 1e-9
    elif t.dtype.kind == "m":
        seconds = t / np.timedelta64(1, "ns") * 1e-9
    else:
        seconds = np.asarray(t, dtype=np.float64)
    x = np.asarray(x, dtype=np.float32)
    if seconds.shape != x.shape or seconds.ndim != 1:
        raise ValueError(f"t and x must be one-dimensional and of equal length, not {seconds.shape} and {x.shape}")
    return t, np.ascontiguousarray(seconds, dtype=np.float64), np.ascontiguousarray(x), origin


def _absolute(seconds, origin):
    """Seconds back on the scale of the given t: date-times where t had them."""
    import numpy as np

    seconds = np.asarray(seconds, dtype=np.float64)
    if origin is None:
        return seconds
    nanoseconds = np.where(np.isnan(seconds), 0, np.round(seconds * 1e9)).astype(np.int64)
    values = origin.astype("datetime64[ns]") + nanoseconds.astype("timedelta64[ns]")
    values[np.isnan(seconds)] = np.datetime64("NaT")
    return values


def _as_frame(columns):
    try:
        import pandas
    except ImportError:
        return columns
    return pandas.DataFrame(columns)


def find_dips(t, x, *, min_depth=4.0, baseline_block=None):
    """find_dips(t, x, *, min_depth=4.0, baseline_block=None) -> pandas.DataFrame, or dict of numpy arrays

    The dips of a long record, found as kav-dips finds them (man kav-dips):
    the baseline from block medians, the noise by a robust scale, a dip where
    the smoothed residual reaches min_depth noise units below the baseline;
    each dip's window from its feet widened by trim_to_dip's margin, at
    least 32 points, thinned to at most 512. A dip whose flank runs into a
    gap or the record's end has no window: refused says why.

    Parameters
    ----------
    t, x : array_like
        The record, t not decreasing: numbers, numpy datetime64 or pandas
        date-times (seconds since the first), timedelta64 (seconds).
    min_depth : float
        Noise units a dip must reach below the baseline (default 4).
    baseline_block : int, optional
        Points per block of the baseline (default: len(t) / 64 within 256..4096).

    Returns
    -------
    pandas.DataFrame, or dict of numpy arrays without pandas
        One row per dip in time order: dip (from 1), first and stop (the
        window as the index range t[first:stop:every], -1 where refused),
        every, t_from and t_to (the window's first and last t, on the scale of
        the given t), bottom (the index of the smoothed bottom), depth (in x's
        units), refused ('' or the reason)."""
    import numpy as np

    given, seconds, values, origin = _record(t, x)
    found = _kav._find_dips(seconds, values, float(min_depth), int(baseline_block or 0))
    count = len(found["bottom"])
    first, stop = found["first"], found["stop"]
    windowed = first >= 0
    t_from = np.full(count, np.nan)
    t_to = np.full(count, np.nan)
    t_from[windowed] = seconds[first[windowed]]
    t_to[windowed] = seconds[stop[windowed] - 1]
    if origin is None and given.dtype.kind != "m":
        t_from[windowed] = given[first[windowed]]
        t_to[windowed] = given[stop[windowed] - 1]
    return _as_frame({
        "dip": np.arange(1, count + 1), "first": first, "stop": stop, "every": found["every"],
        "t_from": _absolute(t_from, origin), "t_to": _absolute(t_to, origin), "bottom": found["bottom"],
        "depth": found["depth"], "refused": np.array(found["refused"], dtype=object)})


def _refusal(message):
    error = _kav.KavError(message)
    error.code, error.status, error.message, error.block = 0, 0, message, ""
    error.class_text, error.kind, error.warnings, error.source = "", "refusal", [], None
    return error


def fit_period(times, sigmas=None, cycles=None, *, period=None, epoch=None, quadratic=False):
    """fit_period(times, sigmas=None, cycles=None, *, period=None, epoch=None, quadratic=False) -> dict

    The weighted least-squares fit T(E) = T0 + P * E (+ Q * E**2 with
    quadratic=True) of kav-dips --period: weights 1 / sigma**2, or equal
    without sigmas; the parameters' sigmas from the normal matrix, widened by
    sqrt(chi2/dof) where that exceeds 1 (with equal weights, from the scatter).

    Parameters
    ----------
    times : array_like
        The dips' times (numbers, or date-times: seconds since the first).
    sigmas : array_like, optional
        One sigma of each time (bootstrap sigma_opt), positive.
    cycles : array_like, optional
        Each time's cycle number E; without them, E is rounded from the
        period and the epoch.
    period : float, optional
        The period the cycles are rounded with (default: the median step
        between the times, refined by fitting).
    epoch : float or date-time, optional
        The time of cycle 0 the cycles count from (default: the first time).
    quadratic : bool
        Fit T0 + P * E + Q * E**2.

    Returns
    -------
    dict
        period, sigma_period, epoch, sigma_epoch (T0, the time at E = 0, on
        the scale of the given times), change, sigma_change (Q; 0 for a
        line), dips, chi2_per_dof (1 with equal weights), weighted, fitted,
        cycles and residuals (times minus the fit, in seconds for date-times)."""
    import numpy as np

    given = np.asarray(times)
    origin = given[0] if given.dtype.kind == "M" and len(given) else None
    seconds = _record(given, np.zeros(len(given), dtype=np.float32))[1]
    if cycles is None:
        if period is None:
            period = _kav._estimate_period(seconds)
            if period is None:
                raise ValueError("fewer than three times: no period can be found from them")
        start = seconds[0] if epoch is None else _record(np.asarray([epoch]), np.zeros(1, np.float32))[1][0]
        if origin is not None and epoch is not None:
            start = float((np.datetime64(epoch, "ns") - origin.astype("datetime64[ns]")) / np.timedelta64(1, "s"))
        cycles = _kav._cycles(seconds, float(start), float(period), 1.0)
    cycles = np.ascontiguousarray(cycles, dtype=np.float64)
    fit = _kav._fit_period(seconds, cycles, None if sigmas is None else np.asarray(sigmas, dtype=np.float64),
                           bool(quadratic))
    model = fit["epoch"] + fit["period"] * cycles + fit["change"] * cycles * cycles
    fit["cycles"] = cycles
    fit["residuals"] = seconds - model if fit["fitted"] else np.full(len(seconds), np.nan)
    if origin is not None:
        fit["epoch"] = _absolute([fit["epoch"]], origin)[0]
    return fit


def analyse_dips(t, x, *, min_depth=4.0, baseline_block=None, period=None, epoch=None, quadratic=False,
                 bootstrap=0, seed=0):
    """analyse_dips(t, x, *, min_depth=4.0, baseline_block=None, period=None, epoch=None, quadratic=False, bootstrap=0, seed=0) -> pandas.DataFrame, or dict of numpy arrays

    Every dip of a long record timed as kav.analyse times its window (the
    windows of kav.find_dips; t_offset='auto' for numbers, date-times as
    kav.analyse takes them), with the period fit of kav-dips --period.

    Parameters
    ----------
    t, x : array_like
        The record, as for kav.find_dips.
    min_depth, baseline_block : float, int, optional
        As for kav.find_dips.
    period : None, 'auto' or float
        Number the cycles with this period ('auto': the period found from
        the deep dips) and fit T(E) = T0 + P * E over the deep class
        (kav.fit_period), weighted by sigma_opt where bootstrap gives it.
        The windows stay those of the dips found (kav-dips --period P
        places a window at every predicted time instead).
    epoch : float or date-time, optional
        The time of cycle 0 (default: the first deep dip).
    quadratic : bool
        Fit T0 + P * E + Q * E**2.
    bootstrap, seed : int
        bootstrap=N adds sigma_opt and sigma_sym from kav.bootstrap of N
        replicates of each window, with this seed.

    Returns
    -------
    pandas.DataFrame, or dict of numpy arrays without pandas
        kav.table's columns, then dip, class ('deep', 'shallow', or '' where
        the depths form one group), cycle (an integer for the deep class,
        E + 0.5 for a shallow dip half a period later; NaN without a
        period), t_from, t_to, depth and residual (To minus the fit, in t's
        unit: seconds for date-times). A refused dip's status is its reason."""
    import numpy as np

    from kav._many_series import table

    given, seconds, values, origin = _record(t, x)
    windows = find_dips(given, values, min_depth=min_depth, baseline_block=baseline_block)
    columns = windows if isinstance(windows, dict) else {name: windows[name].to_numpy() for name in windows}
    results, sigmas, spreads = [], [], []
    offset = None if given.dtype.kind in "Mm" else "auto"
    for first, stop, every, refused in zip(columns["first"], columns["stop"], columns["every"],
                                           columns["refused"]):
        if refused:
            results.append(_refusal(refused))
            sigmas.append(np.nan)
            spreads.append((np.nan, np.nan))
            continue
        part = slice(int(first), int(stop), int(every))
        try:
            results.append(_kav.analyse(given[part], values[part], t_offset=offset))
        except _kav.KavError as failure:
            results.append(failure)
        spread = (np.nan, np.nan)
        if bootstrap and isinstance(results[-1], _kav.Analysis):
            b = _kav.bootstrap(given[part], values[part], replicates=int(bootstrap), seed=int(seed),
                               t_offset=offset)
            if b.succeeded >= 2:
                spread = (b.sigma_opt, b.sigma_sym)
        spreads.append(spread)
        sigmas.append(spread[0])
    frame = table(results)
    count = len(results)
    if bootstrap:
        for k, name in enumerate(("sigma_opt", "sigma_sym")):
            frame[name] = np.array([spread[k] for spread in spreads], dtype=np.float32)
    # Classes among the dips with a window: a refused dip's depth is a cut dip's.
    windowed = np.asarray(columns["first"]) >= 0
    classes = np.full(count, "", dtype=object)
    classes[windowed] = _kav._depth_classes(np.asarray(columns["depth"], dtype=np.float64)[windowed])
    cycle = np.full(count, np.nan)
    residual = np.full(count, np.nan)
    if period is not None:
        absolute = np.asarray(frame["extremum_absolute"])
        times = (absolute - origin.astype("datetime64[ns]")) / np.timedelta64(1, "s") if origin is not None \
            else absolute.astype(np.float64)
        members = np.array([isinstance(r, _kav.Analysis) for r in results], dtype=bool) & (classes != "shallow")
        if members.sum() >= 3 or (period != "auto" and members.any()):
            p = None if period == "auto" else float(period)
            start = None
            if epoch is not None:
                start = float(epoch) if origin is None else float(
                    (np.datetime64(epoch, "ns") - origin.astype("datetime64[ns]")) / np.timedelta64(1, "s"))
            weights = np.asarray(sigmas)[members]
            use_weights = bool(bootstrap) and np.all(weights > 0)
            half = set()
            numbering = times[members][0] if start is None else start
            fit = fit_period(times[members], weights if use_weights else None, period=p,
                             epoch=start, quadratic=quadratic)
            # As kav-dips: a dip of the fitted class nearer half a period from
            # the fit than a whole one is the other phase, left out of a refit.
            if fit["fitted"] and p is None:
                phase = fit["residuals"] / fit["period"]
                far = np.abs(phase) > 0.25
                if far.any():
                    moved = np.flatnonzero(members)[far]
                    members[moved] = False
                    half = set(moved.tolist())
                    fit = fit_period(times[members], weights[~far] if use_weights else None,
                                     cycles=fit["cycles"][~far], quadratic=quadratic)
            if fit["fitted"]:
                t0 = fit["epoch"]  # the times were given as seconds
                used = p if p is not None else fit["period"]
                timed = np.array([isinstance(r, _kav.Analysis) for r in results], dtype=bool)
                deep_cycles = _kav._cycles(np.where(timed, times, 0.0), float(numbering), float(used), 1.0)
                half_cycles = _kav._cycles(np.where(timed, times, 0.0), float(t0), fit["period"], 0.5)
                other = (classes == "shallow") | np.isin(np.arange(count), sorted(half))
                cycle = np.where(other, half_cycles, deep_cycles)
                cycle[~timed] = np.nan
                model = t0 + fit["period"] * cycle + fit["change"] * cycle * cycle
                residual = np.where(timed, times - model, np.nan)
    extra = {"dip": columns["dip"], "class": classes, "cycle": cycle, "t_from": columns["t_from"],
             "t_to": columns["t_to"], "depth": np.asarray(columns["depth"], dtype=np.float64),
             "residual": residual}
    for name in DIP_COLUMNS:
        frame[name] = extra[name]
    return frame


def plot_dips(dips, t, x, *, ax=None):
    """plot_dips(dips, t, x, *, ax=None) -> list of matplotlib Axes

    kav-dips' picture with matplotlib: the record with each dip's window
    shaded and its To marked, and the residuals against the cycle number
    with their error bars (sigma_opt), deep dips as discs, shallow ones as
    open squares.

    Parameters
    ----------
    dips : pandas.DataFrame or dict
        The table of kav.analyse_dips.
    t, x : array_like
        The record.
    ax : pair of matplotlib Axes, optional
        Where to draw (default: a new figure with two).

    Returns
    -------
    list of matplotlib Axes
        The record's and the residuals'."""
    import matplotlib.pyplot as plt
    import numpy as np

    get = (lambda name: np.asarray(dips[name])) if isinstance(dips, dict) else (lambda name: dips[name].to_numpy())
    if ax is None:
        figure, ax = plt.subplots(2, 1, figsize=(9, 7), gridspec_kw={"height_ratios": [3, 2]})
    record, residuals = ax
    t, x = _pandas_inputs.aligned(t, x)
    record.plot(np.asarray(t), np.asarray(x), color="#333", linewidth=0.5)
    for low, high, status, time in zip(get("t_from"), get("t_to"), get("status"), get("extremum_absolute")):
        if status == "ok":
            record.axvspan(low, high, color="#1f5fa8", alpha=0.12, linewidth=0)
            record.axvline(time, color="#d62728", linewidth=0.8)
    record.set_xlabel("t")
    record.set_ylabel("x")
    cycle, residual, classes = get("cycle"), get("residual"), get("class")
    sigma = get("sigma_opt") if "sigma_opt" in (dips.keys() if isinstance(dips, dict) else dips.columns) \
        else np.zeros(len(cycle))
    shown = ~np.isnan(residual.astype(np.float64))
    if not shown.any():
        residuals.text(0.02, 0.5, "No period fit: the residuals need period=", transform=residuals.transAxes)
    for name, marker, face in (("deep", "o", "#1f5fa8"), ("shallow", "s", "none"), ("", "o", "#1f5fa8")):
        chosen = shown & (classes == name)
        if chosen.any():
            residuals.errorbar(cycle[chosen], residual[chosen], yerr=np.nan_to_num(sigma[chosen].astype(float)),
                               fmt=marker, mfc=face, mec="#e69f00" if name == "shallow" else face, ecolor="#444",
                               elinewidth=0.8, markersize=4, label=name or "dips")
    residuals.axhline(0.0, color="#777", linestyle="--", linewidth=0.8)
    residuals.set_xlabel("cycle E")
    residuals.set_ylabel("residual")
    if shown.any():
        residuals.legend(loc="upper right")
    return [record, residuals]
