# SPDX-License-Identifier: MIT
"""kav.dask.table on a local cluster of worker processes: the bits of
kav.analyse_many, whichever worker analysed a series."""

import numpy as np
import pytest

import kav
import kav.dask
from series_samples import generated_series

dd = pytest.importorskip("dask.dataframe", reason="dask missing (Debian package python3-dask)")
distributed = pytest.importorskip("distributed", reason="dask.distributed missing (Debian package python3-distributed)")
pandas = pytest.importorskip("pandas")


def pairs_frame():
    """One row per pair of 40 series, one of them too short to analyse."""
    parts = []
    for seed in range(40):
        t, x = generated_series(seed) if seed != 7 else ([0.0, 1.0], [1.0, 0.0])
        parts.append(pandas.DataFrame({"series": seed, "t": t, "x": x}))
    return pandas.concat(parts, ignore_index=True)


@pytest.fixture(scope="module")
def client(tmp_path_factory):
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                       local_directory=str(tmp_path_factory.mktemp("dask")))
    with cluster, distributed.Client(cluster, timeout=60) as client:
        yield client


def test_the_table_of_a_cluster_has_the_bits_of_analyse_many(client):
    frame = pairs_frame()
    expected = kav.table(kav.analyse_many(frame, group="series")).set_index("file").sort_index()
    # Series split over the partitions: the table shuffles them together first.
    ddf = dd.from_pandas(frame, npartitions=5, sort=False)
    lazy = kav.dask.table(ddf, group="series", t="t", x="x")
    assert list(lazy.columns) == list(expected.reset_index().columns)
    found = lazy.compute(timeout=120).set_index("file").sort_index()
    assert len(client.scheduler_info()["workers"]) == 2
    assert found.index.tolist() == expected.index.tolist() == list(range(40))
    assert found["status"].tolist() == expected["status"].tolist()
    assert found.loc[7, "status"].startswith("Too few data points")
    for column in expected.columns:
        if expected[column].dtype == np.float32:
            assert found[column].to_numpy().tobytes() == expected[column].to_numpy().tobytes(), column


def test_bootstrap_adds_the_sigmas_of_kav_bootstrap(client):
    frame = pairs_frame()
    ddf = dd.from_pandas(frame, npartitions=4, sort=False)
    found = kav.dask.table(ddf, bootstrap=20).compute(timeout=120).set_index("file")
    for seed in (0, 7, 13):
        rows = frame[frame["series"] == seed]
        if seed == 7:
            assert np.isnan(found.loc[seed, "sigma_opt"]) and np.isnan(found.loc[seed, "sigma_sym"])
            continue
        sigmas = kav.bootstrap(rows["t"].to_numpy(), rows["x"].to_numpy(), 20)
        assert (found.loc[seed, "sigma_opt"], found.loc[seed, "sigma_sym"]) == (sigmas.sigma_opt, sigmas.sigma_sym)


@pytest.mark.parametrize("options, message", [
    ({"bootstrap": -1}, "bootstrap must be an integer >= 0"),
    ({"bootstrap": 2.5}, "bootstrap must be an integer >= 0"),
    ({"t": "time"}, "the DataFrame has no column 'time'"),
])
def test_wrong_options_are_refused_before_anything_runs(options, message):
    ddf = dd.from_pandas(pairs_frame(), npartitions=2)
    with pytest.raises(ValueError, match=message):
        kav.dask.table(ddf, **options)
