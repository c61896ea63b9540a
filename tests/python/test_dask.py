# SPDX-License-Identifier: MIT
"""kav.dask.table on a local cluster of worker processes: the bits and the
dtypes of kav.analyse_many(results='table'), whichever worker analysed a
series."""

import numpy as np
import pytest

import kav
import kav.dask
from series_samples import generated_series

dd = pytest.importorskip("dask.dataframe", reason="dask missing (Debian package python3-dask)")
distributed = pytest.importorskip("distributed", reason="dask.distributed missing (Debian package python3-distributed)")
pandas = pytest.importorskip("pandas")


def pairs_frame(dates=None):
    """One row per pair of 40 series, one of them (7) too short to analyse;
    t in hours from a date where `dates` is 'naive' or 'UTC'."""
    parts = []
    for seed in range(40):
        t, x = generated_series(seed) if seed != 7 else (np.array([0.0, 1.0]), [1.0, 0.0])
        if dates is not None:
            t = pandas.Timestamp("2024-03-01T06:00") + pandas.to_timedelta(np.round(t * 3.6e12), unit="ns")
            t = t.tz_localize(dates) if dates == "UTC" else t
        parts.append(pandas.DataFrame({"series": seed, "t": t, "x": x}))
    return pandas.concat(parts, ignore_index=True)


@pytest.fixture(scope="module")
def client(tmp_path_factory):
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0",
                                       local_directory=str(tmp_path_factory.mktemp("dask")))
    with cluster, distributed.Client(cluster, timeout=60) as client:
        yield client


def own_partitions(frame):
    """Whole series in partitions of their own choosing: one holds only the
    failed series 7 (its table has float64 time columns on its own), one none."""
    chosen = [range(0, 7), [7], range(8, 25), [], range(25, 40)]
    return dd.concat([dd.from_pandas(frame[frame["series"].isin(seeds)], npartitions=1) for seeds in chosen])


@pytest.mark.parametrize("dates, bootstrap, partitioned", [
    (None, 0, False),
    (None, 20, True),
    ("naive", 20, True),
    ("UTC", 0, False),
])
def test_the_table_of_a_cluster_has_the_bits_of_analyse_many(client, dates, bootstrap, partitioned):
    frame = pairs_frame(dates)
    expected = kav.analyse_many(frame, results="table", bootstrap=bootstrap).set_index("file").sort_index()
    # Series split over the partitions unless partitioned: the table shuffles them together first.
    ddf = own_partitions(frame) if partitioned else dd.from_pandas(frame, npartitions=5, sort=False)
    lazy = kav.dask.table(ddf, group="series", t="t", x="x", bootstrap=bootstrap, partitioned=partitioned)
    assert lazy.dtypes.drop("file").to_dict() == expected.dtypes.to_dict()
    assert lazy.dtypes["file"] == frame["series"].dtype
    assert lazy.dtypes["t_offset"] == (np.float64 if dates is None else np.dtype("datetime64[ns]"))
    found = lazy.compute(timeout=120)
    assert found.dtypes.to_dict() == lazy.dtypes.to_dict()
    found = found.set_index("file").sort_index()
    assert len(client.scheduler_info()["workers"]) == 2
    assert found.index.tolist() == expected.index.tolist() == list(range(40))
    assert found.loc[7, "status"].startswith("Too few data points")
    for column in expected.columns:
        if expected[column].dtype.kind in "fM":
            assert found[column].to_numpy().tobytes() == expected[column].to_numpy().tobytes(), column
        else:
            assert found[column].tolist() == expected[column].tolist(), column


@pytest.mark.parametrize("options, message", [
    ({"bootstrap": -1}, "bootstrap must be an integer >= 0"),
    ({"bootstrap": 2.5}, "bootstrap must be an integer >= 0"),
    ({"t": "time"}, "the DataFrame has no column 'time'"),
])
def test_wrong_options_are_refused_before_anything_runs(options, message):
    ddf = dd.from_pandas(pairs_frame(), npartitions=2)
    with pytest.raises(ValueError, match=message):
        kav.dask.table(ddf, **options)
