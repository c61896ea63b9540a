# SPDX-License-Identifier: MIT
"""kav.find_dips, kav.analyse_dips, kav.fit_period and kav.plot_dips: the
windows kav-dips times, each window analysed as kav.analyse analyses it,
date-times as elsewhere in the module, and the period fit's figures."""

import os
import subprocess

import numpy as np
import pytest

import kav


def record(n=12000, period=50.0, epoch=31.25, deep=20.0, shallow=8.0, start=1700000000.0, seed=1):
    rng = np.random.default_rng(seed)
    t = start + np.arange(n) * 0.5
    x = 100.0 + rng.normal(0.0, 1.0, n)
    for e in range(int((t[-1] - start) / period) + 2):
        for phase, depth in ((0.0, deep), (0.5, shallow)):
            centre = start + epoch + period * (e + phase)
            x -= depth * np.clip(1.0 - ((t - centre) / 4.0) ** 2, 0.0, None)
    return t, x.astype(np.float32)


def columns(table):
    return table if isinstance(table, dict) else {name: table[name].to_numpy() for name in table}


def test_the_windows_are_the_programs(tmp_path):
    t, x = record(4000)
    with open(tmp_path / "r.csv", "w") as f:
        f.write("t,x\n" + "".join("%.1f,%r\n" % (a, float(b)) for a, b in zip(t, x)))
    done = subprocess.run([os.environ["KAV_DIPS"], str(tmp_path / "r.csv")], capture_output=True, check=True)
    lines = done.stdout.decode().splitlines()
    header = lines[0].split("\t")
    rows = [dict(zip(header, line.split("\t"))) for line in lines[1:]]
    found = columns(kav.find_dips(t, x))
    assert len(rows) == len(found["dip"]) > 70
    for row, low, high in zip(rows, found["t_from"], found["t_to"]):
        assert (float(row["t_from"]), float(row["t_to"])) == (low, high)


def test_each_window_is_analysed_as_kav_analyse_analyses_it():
    t, x = record(3000)
    windows = columns(kav.find_dips(t, x))
    table = columns(kav.analyse_dips(t, x))
    assert list(table["class"][:4]) == ["deep", "shallow", "deep", "shallow"]
    for k in (0, 1, 7):
        part = slice(windows["first"][k], windows["stop"][k], windows["every"][k])
        a = kav.analyse(t[part], x[part], t_offset="auto")
        assert table["extremum_opt"][k] == np.float32(a.extremum)
        assert table["extremum_absolute"][k] == a.extremum_absolute


def test_refused_dips_say_why():
    t, x = record(3000, epoch=0.5)
    gap = np.concatenate([t[:1500], t[1500:] + 100.0])
    table = columns(kav.analyse_dips(gap, x))
    assert table["status"][0] == "refused: its first flank runs back to the record's start"
    assert np.isnan(table["extremum_opt"][0]) and np.isnan(table["t_from"][0])
    assert table["status"][-1] == "refused: its second flank runs on to the record's end"
    # The gap cuts at most one dip on either side.
    assert (table["status"] == "ok").sum() >= len(table["status"]) - 4
    with pytest.raises(ValueError, match="t goes back in time at index 2"):
        kav.find_dips([0.0, 2.0, 1.0, 3.0], [1.0, 1.0, 1.0, 1.0])


def test_the_period_and_the_residuals():
    t, x = record(12000)
    table = columns(kav.analyse_dips(t, x, period="auto"))
    deep = table["class"] == "deep"
    assert np.all(table["cycle"][deep] == np.round(table["cycle"][deep]))
    assert np.all(table["cycle"][~deep] % 1 == 0.5)
    assert np.nanmax(np.abs(table["residual"])) < 1.0
    fit = kav.fit_period(table["extremum_absolute"][deep])
    assert abs(fit["period"] - 50.0) <= 3 * fit["sigma_period"] and fit["sigma_period"] < 1e-3
    assert fit["dips"] == deep.sum() and not fit["weighted"]
    np.testing.assert_allclose(fit["residuals"], table["residual"][deep], atol=1e-9)


def test_date_times_give_the_same_cycles_and_residuals_in_seconds():
    t, x = record(4000, start=0.0)
    stamps = np.datetime64("2026-03-01T00:00:00", "ns") + (t * 1e9).astype("timedelta64[ns]")
    seconds = columns(kav.analyse_dips(t, x, period="auto"))
    dates = columns(kav.analyse_dips(stamps, x, period="auto"))
    np.testing.assert_array_equal(seconds["cycle"], dates["cycle"])
    # Each window's t offset differs (its smallest t against the first date-time): float32 rounding apart.
    np.testing.assert_allclose(seconds["residual"], dates["residual"], atol=1e-4)
    assert dates["t_from"].dtype == np.dtype("datetime64[ns]")


def test_fit_period_by_hand():
    # Residuals +d, -2d, +d about T = E: P = 1, chi2 = 6 d^2 / s^2 on one dof.
    d, s = 0.01, 0.02
    fit = kav.fit_period([d, 1 - 2 * d, 2 + d], [s, s, s], [0, 1, 2])
    assert fit["period"] == pytest.approx(1.0) and fit["chi2_per_dof"] == pytest.approx(1.5)
    assert fit["sigma_period"] == pytest.approx(np.sqrt(1.5 * s * s / 2))
    with pytest.raises(ValueError, match="fewer than three times"):
        kav.fit_period([1.0, 2.0])
    with pytest.raises(ValueError, match="every sigma must be positive"):
        kav.fit_period([1.0, 2.0, 3.0], [1.0, 0.0, 1.0])


def test_plot_dips_draws_both_panels():
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    t, x = record(2000)
    axes = kav.plot_dips(kav.analyse_dips(t, x, period="auto", bootstrap=5), t, x)
    assert len(axes) == 2 and axes[1].get_xlabel() == "cycle E"
    assert len(axes[1].containers) == 2  # the deep and the shallow error bars
