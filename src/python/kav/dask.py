# SPDX-License-Identifier: MIT
"""kav.dask: kav.table of many series held in a dask DataFrame, one
partition analysed by kav.analyse_many on the worker that holds it.

    import dask.dataframe as dd
    import kav.dask
    ddf = dd.read_csv("runs/*.csv")         # columns series, t, x: one row per pair
    results = kav.dask.table(ddf, group="series", t="t", x="x").compute()

Only the table travels back, never the analyses; a client of a
dask.distributed cluster runs the same partitions on the cluster's workers."""

import numpy as np

import kav

# The columns that bootstrap=N adds to kav.table's.
_SIGMAS = ("sigma_opt", "sigma_sym")


def _empty_table(group_dtype, bootstrap):
    """kav.table's columns with no row: the meta of the lazy frame."""
    frame = kav.table([])
    frame["file"] = frame["file"].astype(group_dtype)
    if bootstrap:
        for name in _SIGMAS:
            frame[name] = np.array([], dtype=np.float32)
    return frame


def _partition_table(rows, group, t, x, bootstrap, threads):
    """kav.table of the series of one partition, with their sigmas if asked."""
    results = kav.analyse_many(rows, threads, group=group, t=t, x=x)
    frame = kav.table(results)
    frame["file"] = frame["file"].astype(rows[group].dtype)
    if bootstrap:
        sigmas = np.full((len(results), 2), np.nan, dtype=np.float32)
        pairs = rows.groupby(group, sort=False, dropna=False)
        for i, ((_, series), result) in enumerate(zip(pairs, results)):
            if isinstance(result, kav.Analysis):
                found = kav.bootstrap(series[t].to_numpy(), series[x].to_numpy(), bootstrap)
                sigmas[i] = (found.sigma_opt, found.sigma_sym)
        for column, name in enumerate(_SIGMAS):
            frame[name] = sigmas[:, column]
    return frame


def table(ddf, group="series", t="t", x="x", bootstrap=0, *, threads=1, partitioned=False):
    """kav.table of every series of a dask DataFrame, as a lazy dask DataFrame.

    Each partition becomes a pandas DataFrame on its worker, analysed there by
    kav.analyse_many(partition, threads, group=group, t=t, x=x) and turned
    into kav.table's rows, so each row has the bits that kav.analyse_many of
    the whole frame gives its series. Rows come partition by partition.

    Parameters
    ----------
    ddf : dask.dataframe.DataFrame
        One row per pair: the columns `group` (which series), `t` and `x`.
    group, t, x : str, default 'series', 't', 'x'
        The names of those columns.
    bootstrap : int, default 0
        Where above 0, the replicates of kav.bootstrap(t, x, bootstrap) for
        each series analysed: the columns sigma_opt and sigma_sym (NaN for a
        failed series).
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
        Lazy: kav.table's columns (file holds the group's value), plus the
        sigmas where bootstrap > 0; .compute() runs it."""
    if isinstance(bootstrap, bool) or not isinstance(bootstrap, (int, np.integer)) or bootstrap < 0:
        raise ValueError(f"bootstrap must be an integer >= 0, not {bootstrap!r}")
    for column in (group, t, x):
        if column not in ddf.columns:
            raise ValueError(f"the DataFrame has no column {column!r}")
    if not partitioned:
        ddf = ddf.shuffle(on=group)
    meta = _empty_table(ddf[group].dtype, bootstrap)
    return ddf.map_partitions(_partition_table, group, t, x, int(bootstrap), threads, meta=meta)
