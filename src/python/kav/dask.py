# SPDX-License-Identifier: MIT
"""kav.dask: the table of many series held in a dask DataFrame, one
partition analysed by kav.analyse_many(results='table') on the worker that
holds it.

    import dask.dataframe as dd
    import kav.dask
    ddf = dd.read_csv("runs/*.csv")         # columns series, t, x: one row per pair
    results = kav.dask.table(ddf, group="series", t="t", x="x", bootstrap=200).compute()

Only the table travels back, never the analyses; a client of a
dask.distributed cluster runs the same partitions on the cluster's workers."""

import numpy as np

import kav
from kav import _many_series


def _time_dtype(t_dtype):
    """The dtype kav.analyse_many(results='table') gives t_offset and the two
    absolute extrema for a t column of this dtype: datetime64[ns] for
    date-times (with a time zone too: they become UTC), objects for a column
    of objects (which may mix date-times and numbers), float64 otherwise
    (numbers, and durations read as seconds)."""
    from pandas.api import types

    if types.is_datetime64_any_dtype(t_dtype):
        return np.dtype("datetime64[ns]")
    if types.is_object_dtype(t_dtype):
        return np.dtype(object)
    return np.dtype(np.float64)


def _with_dtypes(frame, group_dtype, time_dtype):
    """A partition's table with the dtypes of the lazy frame's meta: where
    every series of a partition failed, or it has none, its time columns are
    float64 (all NaN) even though the date-time t of the others gives
    datetime64; the file column holds the group's values."""
    frame["file"] = frame["file"].astype(group_dtype)
    for name in _many_series.TIME_COLUMNS:
        if frame[name].dtype != time_dtype:
            frame[name] = frame[name].astype(time_dtype)
    return frame


def _partition_table(rows, group, t, x, group_dtype, time_dtype, threads, t_offset, bootstrap, seed):
    """kav.analyse_many(results='table') of the series of one partition."""
    frame = kav.analyse_many(rows, threads, group=group, t=t, x=x, t_offset=t_offset, results="table",
                             bootstrap=bootstrap, seed=seed)
    return _with_dtypes(frame, group_dtype, time_dtype)


def table(ddf, group="series", t="t", x="x", bootstrap=0, *, seed=0, t_offset=None, threads=1,
          partitioned=False):
    """table(ddf, group='series', t='t', x='x', bootstrap=0, *, seed=0, t_offset=None, threads=1,
    partitioned=False) -> dask.dataframe.DataFrame

    kav.analyse_many(results='table') of every series of a dask DataFrame,
    as a lazy dask DataFrame. Each partition becomes a pandas DataFrame on its
    worker, where kav.analyse_many(partition, threads, group=group, t=t, x=x,
    t_offset=t_offset, results='table', bootstrap=bootstrap, seed=seed) makes
    its rows, so each row has the bits that the same call on the whole frame
    gives its series. Rows come partition by partition. A kav.PrecisionWarning
    is raised on the worker, not here.

    Parameters
    ----------
    ddf : dask.dataframe.DataFrame
        One row per pair: the columns `group` (which series), `t` and `x`.
    group, t, x : str, default 'series', 't', 'x'
        The names of those columns.
    bootstrap : int, default 0
        Where above 0, the columns sigma_opt and sigma_sym: kav.bootstrap's one
        sigma from that many replicates, as analyse_many(bootstrap=N) gives
        them (NaN for a failed series).
    seed : int, default 0
        The bootstrap's seed for every series.
    t_offset : None, 'auto', float or numpy.datetime64, default None
        As analyse_many takes it, for each series.
    threads : int or None, default 1
        kav.analyse_many's threads on a worker (None: every core), where dask
        already runs one partition a worker thread.
    partitioned : bool, default False
        True where every series already lies within one partition (a frame
        read from one file a series, or set_index(group)); else the rows are
        shuffled on `group` first, so that no series is split.

    Returns
    -------
    dask.dataframe.DataFrame
        Lazy: the table mode's columns (file holds the group's value, with
        the dtype of the column `group`), plus the sigmas where bootstrap > 0;
        t_offset, extremum_absolute and symmetric_extremum_absolute are
        datetime64[ns] where the column `t` holds date-times (UTC for a time
        zone's), objects where it holds objects, float64 otherwise, in every
        partition as in the meta. .compute() runs it."""
    if isinstance(bootstrap, bool) or not isinstance(bootstrap, (int, np.integer)) or bootstrap < 0:
        raise ValueError(f"bootstrap must be an integer >= 0, not {bootstrap!r}")
    for column in (group, t, x):
        if column not in ddf.columns:
            raise ValueError(f"the DataFrame has no column {column!r}")
    if not partitioned:
        ddf = ddf.shuffle(on=group)
    group_dtype, time_dtype = ddf[group].dtype, _time_dtype(ddf[t].dtype)
    meta = _with_dtypes(kav.analyse_many([], results="table", bootstrap=bootstrap), group_dtype, time_dtype)
    return ddf.map_partitions(_partition_table, group, t, x, group_dtype, time_dtype, threads, t_offset,
                              int(bootstrap), seed, meta=meta)
