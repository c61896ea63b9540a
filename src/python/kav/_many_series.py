"""Many series at once: kav.analyse_many and the table of their results."""

import os

from kav import _kav, _pandas_inputs

# kav-batch's columns, in its order, and the result each number column holds.
COLUMNS = ("file", "status", "n", "t_opt", "variance_opt", "rms_opt", "entropy_opt", "noise_propagation", "snr",
           "extremum_opt", "error_opt", "extremum_sym", "variance_sym", "error_sym", "warnings")
_RESULTS = {
    "t_opt": "optimal_weight",
    "variance_opt": "variance",
    "rms_opt": "rms",
    "entropy_opt": "entropy",
    "noise_propagation": "noise_propagation",
    "snr": "snr",
    "extremum_opt": "extremum",
    "error_opt": "error",
    "extremum_sym": "symmetric_extremum",
    "variance_sym": "symmetric_variance",
    "error_sym": "symmetric_error",
}


def _is_data_frame(series):
    return type(series).__name__ == "DataFrame" and hasattr(series, "groupby")


def analyse_many(series, threads=None, *, group="series", t="t", x="x", t_offset=None):
    """analyse_many(series, threads=None, *, group='series', t='t', x='x', t_offset=None) -> list

    Analyses many series at once, each exactly as kav.analyse() does, on
    `threads` C++ threads (None: every core this process may use), with the
    GIL released and one workspace per thread. `series` is one of:
    - a sequence of pairs (t, x) of array-likes;
    - a sequence of paths (str, bytes, os.PathLike), read with kav's reader
      (the two may be mixed);
    - a pandas DataFrame with one row per pair: the columns `t` and `x`, and
      the column `group` telling the series apart (one series per value, in
      the order of first appearance, each with its rows in the frame's order;
      rows need not be contiguous);
    - a dict of label -> a pair (t, x), a path, or a DataFrame of one series
      with the columns `t` and `x`: the labels are the results' sources.
    A pair's t and x are taken as kav.analyse() takes them: two pandas Series
    paired by index label, nullable dtypes (what convert_dtypes() gives) and
    date-times with a time zone taken, timedelta64 as seconds, a missing value
    (pd.NA, NaT) a ValueError naming its row.
    t_offset (None, 'auto', a number) applies to each series of pairs as
    kav.analyse(t, x, t_offset) applies it (date-times become seconds since
    their first); the t of a file are kept as read.

    The result is a list in the order of the series: a kav.Analysis for each
    series analysed, a kav.KavError object (not raised) for each that failed,
    so that one failure loses nothing else. Each has the attribute `source`:
    the path as given, the group's value or dict label, or the position in
    the list.
    A series that is no series (not two one-dimensional arrays of finite
    float32 numbers of one length, a path holding a NUL byte) raises
    ValueError or TypeError before anything is analysed.

    Each Analysis keeps its arrays: about 24 KB for a series of 512 pairs."""
    if _is_data_frame(series):
        keys, pairs = _frame_series(series, group, t, x)
    elif isinstance(series, dict):
        keys = list(series)
        pairs = [_labelled_series(value, t, x) for value in series.values()]
    elif isinstance(series, (str, bytes, os.PathLike)):
        raise TypeError("analyse_many takes a sequence of series; for one file: kav.analyse(*kav.read_series(path))")
    else:
        return _kav._analyse_many(list(series), threads, None, t_offset)
    results = _kav._analyse_many(pairs, threads, keys, t_offset)
    for key, result in zip(keys, results):
        result.source = key
    return results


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


def table(results):
    """table(results) -> pandas.DataFrame, or dict of numpy arrays without pandas

    The results of kav.analyse_many (or a list of kav.Analysis and
    kav.KavError objects) as kav-batch's table: one row per result, with the
    columns file (the result's source: the file as given, the group's value or
    the position), status ('ok', or the failure's code and message as kav's
    block shows them), n, the eleven results t_opt .. error_sym as float32
    (the values kav-batch prints, to the bit) and warnings (the codes of the
    result's warnings, or of a failure's hint, separated by blanks). A failed row has n = 0 (a missing
    value <NA> in the DataFrame) and NaN for every result."""
    import numpy as np

    results = list(results)
    for result in results:
        if not isinstance(result, (_kav.Analysis, _kav.KavError)):
            raise TypeError(f"not a kav.Analysis or kav.KavError: {result!r}")
    count = len(results)
    columns = {"file": np.empty(count, dtype=object), "status": np.empty(count, dtype=object),
               "n": np.zeros(count, dtype=np.int32)}
    for name in _RESULTS:
        columns[name] = np.full(count, np.nan, dtype=np.float32)
    columns["warnings"] = np.empty(count, dtype=object)
    for i, result in enumerate(results):
        columns["file"][i] = _file(result, i)
        columns["status"][i] = _status(result)
        columns["warnings"][i] = " ".join(code for code, _ in result.warnings)
        if isinstance(result, _kav.Analysis):
            columns["n"][i] = result.point_count
            for name, attribute in _RESULTS.items():
                columns[name][i] = getattr(result, attribute)
    try:
        import pandas
    except ImportError:
        return columns
    frame = dict(columns)
    frame["n"] = pandas.arrays.IntegerArray(columns["n"], columns["n"] == 0)
    return pandas.DataFrame(frame)
