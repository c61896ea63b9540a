# SPDX-License-Identifier: MIT
"""Many series at once: kav.analyse_many and the table of their results."""

import os
import sys
import warnings

from kav import _kav, _pandas_inputs

# The result columns of kav-batch in its order, from the table of the results
# (the module's _RESULT_FIELDS: name, kind, unit, column, position), and the
# Analysis attribute behind each real column.
_RESULT_COLUMNS = sorted((position, column, name) for name, _, _, column, position in _kav._RESULT_FIELDS
                         if position >= 0)
# kav-batch's columns, in its order.
BATCH_COLUMNS = ("file", "status") + tuple(column for _, column, _ in _RESULT_COLUMNS) + ("warnings",)
# The table's own columns after them: t's offset and the extrema on the scale of the given t.
TIME_COLUMNS = ("t_offset", "extremum_absolute", "symmetric_extremum_absolute")
COLUMNS = BATCH_COLUMNS + TIME_COLUMNS
# With bootstrap=N, as kav-batch --bootstrap N adds them.
SIGMA_COLUMNS = ("sigma_opt", "sigma_sym")
_RESULTS = {column: name for position, column, name in _RESULT_COLUMNS if position > 0}
_ABSOLUTE = {"t_offset": "t_offset", "extremum_absolute": "extremum_absolute",
             "symmetric_extremum_absolute": "symmetric_extremum_absolute"}


def _is_data_frame(series):
    return type(series).__name__ == "DataFrame" and hasattr(series, "groupby")


def analyse_many(series, threads=None, *, group="series", t="t", x="x", t_offset=None, results="objects",
                 bootstrap=0, seed=0, progress=None):
    """analyse_many(series, threads=None, *, group='series', t='t', x='x', t_offset=None, results='objects',
    bootstrap=0, seed=0, progress=None) -> list, or kav.table's columns

    Analyses many series at once, each exactly as kav.analyse() does, on
    `threads` C++ threads (None: every core this process may use), with the
    GIL released and one workspace per thread.

    Parameters
    ----------
    series : iterable
        One of: a sequence of pairs (t, x) of array-likes; a sequence of
        paths (str, bytes, os.PathLike), read with kav's reader (the two may
        be mixed); a pandas DataFrame with one row per pair: the columns `t`
        and `x`, and the column `group` telling the series apart (one series
        per value, in the order of first appearance, each with its rows in
        the frame's order; rows need not be contiguous); a dict of label -> a
        pair (t, x), a path, or a DataFrame of one series with the columns
        `t` and `x`: the labels are the results' sources. A pair's t and x
        are taken as kav.analyse() takes them: two pandas Series paired by
        index label, nullable dtypes (what convert_dtypes() gives) and
        date-times with a time zone taken, timedelta64 as seconds, a missing
        value (pd.NA, NaT) a ValueError naming its row. With
        results='table', also any iterable of these, a generator for one: it
        is taken as the analyses go, at most a few thousand series ahead of
        the results (2,048 on up to 16 threads), never whole.
    threads : int or None
        The threads to run on; None: every core.
    group, t, x : str
        The columns of a DataFrame.
    t_offset : None, 'auto' or float
        Applies to each series of pairs as kav.analyse(t, x, t_offset)
        applies it (date-times become seconds since their first); the t of a
        file are kept as read. Where float32 does not keep the t (or the x)
        of some series, one kav.PrecisionWarning says how many and shows the
        first one's.
    results : {'objects', 'table'}
        'objects': a list of results (below). 'table': kav.table's columns
        made as the analyses go, the same columns, dtypes and values as
        kav.table(kav.analyse_many(series)) to the bit, without keeping a
        kav.Analysis (the table's 240 bytes a series and some 120 more while
        it runs, against an Analysis's 30 KB: bench/table_mode_memory.py).
    bootstrap : int
        With results='table': N > 0 adds the columns sigma_opt and sigma_sym,
        kav.bootstrap's one sigma of To and To(.5) from N replicates. Every
        series is bootstrapped with the same `seed`, as kav-batch --bootstrap
        does (seed 0): the row's sigmas are the bits of
        kav.bootstrap(t - t_offset, x, N, seed) on the t as analysed (t itself
        without an offset); NaN in a failed row.
    seed : int
        The bootstrap's seed for every series.
    progress : None, True or callable
        True: a line on standard error, '[done/total] f failures', rewritten
        in place and erased at the end; a callable: called as
        progress(done, total) with the series finished and their count (None
        for an iterable of unknown length), at most four times a second and
        once at the end.

    Returns
    -------
    list or pandas.DataFrame
        results='objects': a list in the order of the series: a kav.Analysis
        for each series analysed, a kav.KavError object (not raised) for each
        that failed, so that one failure loses nothing else. Each has the
        attribute `source`: the path as given, the group's value or dict
        label, or the position in the list. Each Analysis keeps its arrays:
        about 30 KB a series. results='table': kav.table's DataFrame (a dict
        of numpy arrays without pandas), failures as its rows.

    A series that is no series (not two one-dimensional arrays of finite
    float32 numbers of one length, a path holding a NUL byte) raises
    ValueError or TypeError: before anything is analysed for results='objects',
    when it is reached for results='table'."""
    if results not in ("objects", "table"):
        raise ValueError("results must be 'objects' or 'table'")
    if results == "objects" and bootstrap:
        raise ValueError("bootstrap=N needs results='table'")
    names = None
    if _is_data_frame(series):
        names, series = _frame_series(series, group, t, x)
    elif isinstance(series, dict):
        names = list(series)
        series = [_labelled_series(value, t, x) for value in series.values()]
    elif isinstance(series, (str, bytes, os.PathLike)):
        raise TypeError("analyse_many takes a sequence of series; for one file: kav.analyse(*kav.read_series(path))")
    callback = _progress_callback(progress)
    try:
        if results == "table":
            total = len(series) if hasattr(series, "__len__") else None
            raw, losses = _kav._analyse_table(series, threads, names, t_offset, bootstrap, seed, callback, total)
        else:
            found, losses = _kav._analyse_many(list(series), threads, names, t_offset, callback)
    finally:
        if isinstance(callback, _ProgressLine):
            callback.erase()
    if results == "table":
        _warn_of_losses(losses, len(raw["n"]))
        return _frame(raw)
    if names is not None:
        for key, result in zip(names, found):
            result.source = key
    _warn_of_losses(losses, len(found))
    return found


# How series given as a DataFrame or a dict become the pairs the C++ code reads.

def _frame_series(frame, group, t, x):
    """The series of a DataFrame: one per value of the column `group`, in the
    order of first appearance, each pair in the frame's order of rows. Rows
    without a group value make a series of their own rather than vanish. One
    stable sort of the rows by group, then views of its slices: a groupby per
    series costs more than the analysis."""
    import numpy as np
    import pandas

    for column in (group, t, x):
        if column not in frame.columns:
            raise ValueError(f"the DataFrame has no column {column!r}")
    codes, keys = pandas.factorize(frame[group], sort=False, use_na_sentinel=False)
    times = _pandas_inputs.column_values(frame[t], f"column {t!r}")
    values = _pandas_inputs.column_values(frame[x], f"column {x!r}")
    if len(codes) > 1 and np.any(codes[1:] < codes[:-1]):
        # numpy sorts 16-bit integers stably by radix, in linear time: 9 times faster than int64 codes.
        order = np.argsort(codes.astype(np.uint16 if len(keys) <= 65536 else np.int64), kind="stable")
        times, values = times[order], values[order]
    ends = np.cumsum(np.bincount(codes, minlength=len(keys))).tolist()
    starts = [0] + ends[:-1]
    return list(keys), [(times[a:b], values[a:b]) for a, b in zip(starts, ends)]


def _labelled_series(value, t, x):
    """A dict's value: a pair (t, x) or a path as analyse_many takes them, or
    a DataFrame of one series with the columns `t` and `x`."""
    if _is_data_frame(value):
        for column in (t, x):
            if column not in value.columns:
                raise ValueError(f"the DataFrame has no column {column!r}")
        return value[t], value[x]
    return value


def _warn_of_losses(losses, count):
    """One kav.PrecisionWarning for the series whose t or x float32 does not
    keep, at the caller's line."""
    if losses is None:
        return
    lost, label, first = losses
    name = f"series[{label}]" if isinstance(label, int) else f"series {label!r}"
    warnings.warn(_kav.PrecisionWarning(f"{lost} of {count} series have t or x that float32 does not keep; "
                                        f"the first, {name}: {first}"), stacklevel=3)


class _ProgressLine:
    """progress=True: kav-batch's progress line on standard error."""

    def __init__(self):
        self.width = 0

    def __call__(self, done, total, failures):
        line = f"[{done}/{total}]" if total is not None else f"[{done}]"
        line += f" {failures} failure" + ("" if failures == 1 else "s")
        self.width = max(self.width, len(line))
        sys.stderr.write("\r" + line)
        sys.stderr.flush()

    def erase(self):
        if self.width:
            sys.stderr.write("\r" + " " * self.width + "\r")
            sys.stderr.flush()


def _progress_callback(progress):
    if progress is None or progress is False:
        return None
    if progress is True:
        return _ProgressLine()
    if not callable(progress):
        raise TypeError("progress must be None, True or a callable progress(done, total)")
    return lambda done, total, failures: progress(done, total)


def _status(result):
    """kav-batch's status cell: ok, or the failure's code and message."""
    if isinstance(result, _kav.Analysis):
        return "ok"
    return f"{result.code} {result.message}" if result.code else result.message


def _file(result, position):
    source = getattr(result, "source", None)
    if source is None:
        return position
    if isinstance(source, (bytes, os.PathLike)):
        return os.fsdecode(source)
    return source


def _frame(raw):
    """kav.table's DataFrame (or dict of numpy arrays) from its raw columns:
    the time columns as float64, or datetime64[ns] where every analysed series
    had date-times (NaT in failed rows), or objects where they are mixed."""
    import numpy as np

    count = len(raw["n"])
    columns = {}
    for name in BATCH_COLUMNS:
        values = raw[name]
        columns[name] = np.fromiter(values, dtype=object, count=count) if isinstance(values, list) else values
    dates = raw["datetimes"].astype(bool)
    analysed = columns["status"] == "ok"
    for name in TIME_COLUMNS:
        seconds, nanoseconds = raw[name], raw[name + "_ns"].view("datetime64[ns]")
        if not dates.any():
            columns[name] = seconds
        elif dates[analysed].all():
            columns[name] = nanoseconds
        else:
            mixed = seconds.astype(object)
            mixed[dates] = list(nanoseconds[dates])
            columns[name] = mixed
    for name in SIGMA_COLUMNS:
        if name in raw:
            columns[name] = raw[name]
    try:
        import pandas
    except ImportError:
        return columns
    frame = dict(columns)
    frame["n"] = pandas.arrays.IntegerArray(columns["n"], columns["n"] == 0)
    return pandas.DataFrame(frame)


def table(results):
    """table(results) -> pandas.DataFrame, or dict of numpy arrays without pandas

    The results of kav.analyse_many (or a list of kav.Analysis and
    kav.KavError objects) as kav-batch's table: one row per result, with the
    columns file (the result's source: the file as given, the group's value or
    the position), status ('ok', or the failure's code and message as kav's
    block shows them), n, the eleven results t_opt .. error_sym as float32
    (the values kav-batch prints, to the bit) and warnings (the codes of the
    result's warnings, or of a failure's hint, separated by blanks), then
    columns kav-batch does not have: t_offset (what was subtracted from t: 0.0
    without an offset), extremum_absolute and symmetric_extremum_absolute
    (t_offset + To and t_offset + To(.5), on the scale of the given t), float64;
    datetime64[ns] where every series analysed had date-times, objects (floats
    and numpy.datetime64) where some had. A failed row has n = 0 (a missing
    value <NA> in the DataFrame) and NaN (NaT) for every result.

    Parameters
    ----------
    results : iterable of kav.Analysis and kav.KavError

    Returns
    -------
    pandas.DataFrame, or dict of numpy arrays without pandas
        One row per result. For many series,
        kav.analyse_many(series, results='table') makes the same columns
        without keeping the results."""
    import numpy as np

    results = list(results)
    for result in results:
        if not isinstance(result, (_kav.Analysis, _kav.KavError)):
            raise TypeError(f"not a kav.Analysis or kav.KavError: {result!r}")
    count = len(results)
    raw = {"file": [_file(result, i) for i, result in enumerate(results)],
           "status": [_status(result) for result in results],
           "warnings": [" ".join(code for code, _ in result.warnings) for result in results],
           "n": np.zeros(count, dtype=np.int32), "datetimes": np.zeros(count, dtype=np.uint8)}
    for name in _RESULTS:
        raw[name] = np.full(count, np.nan, dtype=np.float32)
    for name in TIME_COLUMNS:
        raw[name] = np.full(count, np.nan, dtype=np.float64)
        raw[name + "_ns"] = np.full(count, np.datetime64("NaT", "ns")).view(np.int64)
    for i, result in enumerate(results):
        if not isinstance(result, _kav.Analysis):
            continue
        raw["n"][i] = result.point_count
        for name, attribute in _RESULTS.items():
            raw[name][i] = getattr(result, attribute)
        offset = result.t_offset
        if isinstance(offset, np.datetime64):
            raw["datetimes"][i] = 1
            for name, attribute in _ABSOLUTE.items():
                raw[name + "_ns"][i] = getattr(result, attribute).astype("datetime64[ns]").astype(np.int64)
        else:
            raw["t_offset"][i] = 0.0 if offset is None else offset
            raw["extremum_absolute"][i] = result.extremum_absolute
            raw["symmetric_extremum_absolute"][i] = result.symmetric_extremum_absolute
    return _frame(raw)
