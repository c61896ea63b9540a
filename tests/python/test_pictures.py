# SPDX-License-Identifier: MIT
"""Pictures: Analysis.svg() and what a notebook shows are kav-plot's picture,
byte for byte; kav.plot draws the same panels on the same windows with
matplotlib."""

import os
import pathlib
import shutil
import subprocess

import numpy as np
import pytest

import kav

SOURCE = pathlib.Path(os.environ["KAV_SOURCE_DIR"])
EXAMPLES = sorted(p.name for p in (SOURCE / "examples").glob("*.dat"))


def kav_plot(folder, name, *options):
    subprocess.run([os.environ["KAV_PLOT"], *options, name, "out.svg"], cwd=folder, check=True,
                   capture_output=True, timeout=60)
    return (folder / "out.svg").read_text(encoding="utf-8")


@pytest.mark.parametrize("name", EXAMPLES)
def test_the_picture_is_kav_plots_to_the_byte(name, tmp_path):
    shutil.copy(SOURCE / "examples" / name, tmp_path / name)
    analysis = kav.analyse(*kav.read_series(tmp_path / name))
    assert analysis.svg(name) == kav_plot(tmp_path, name)
    labels = ("time [s] <UTC>", "depth & more")
    assert analysis.svg(name, *labels) == kav_plot(tmp_path, name, "--t-label", labels[0], "--x-label", labels[1])


def test_a_notebook_shows_the_picture_titled_by_the_source(tmp_path, monkeypatch):
    shutil.copy(SOURCE / "examples" / "nine_pairs.dat", tmp_path / "nine_pairs.dat")
    monkeypatch.chdir(tmp_path)
    [analysis] = kav.analyse_many([pathlib.Path("nine_pairs.dat")])
    assert analysis._repr_svg_() == kav_plot(tmp_path, "nine_pairs.dat")
    alone = kav.analyse(*kav.read_series("nine_pairs.dat"))
    assert "<title>KAV: 9 pairs</title>" in alone._repr_svg_()


def test_plot_draws_both_panels_on_the_pictures_windows():
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    analysis = kav.analyse(*kav.read_series(SOURCE / "examples" / "noisy_dip_512.dat"))
    windows = analysis._picture_windows()
    overview, zoom = kav.plot(analysis, t_label="t [s]", x_label="depth [m]")
    assert overview.get_xlim() == pytest.approx(windows["t"]) and overview.get_ylim() == pytest.approx(windows["x"])
    assert zoom.get_xlim() == pytest.approx(windows["zoom_t"])
    assert zoom.get_ylim() == pytest.approx(windows["zoom_level"])
    assert (overview.get_xlabel(), overview.get_ylabel(), zoom.get_xlabel()) == ("t [s]", "depth [m]", "t [s]")
    # The zoom window is narrower than the overview's and holds To and To(.5).
    assert windows["zoom_t"][0] < analysis.extremum < windows["zoom_t"][1]
    assert windows["zoom_t"][0] < analysis.symmetric_extremum < windows["zoom_t"][1]
    assert windows["zoom_t"][1] - windows["zoom_t"][0] < windows["t"][1] - windows["t"][0]
    plt.close("all")

    figure, axes = plt.subplots()
    assert kav.plot(analysis, axes) == (axes, None)
    plt.close(figure)
    with pytest.raises(TypeError, match="not a kav.Analysis"):
        kav.plot("nine_pairs.dat")


def test_plot_takes_two_axes_in_any_sequence_and_names_the_origin_of_t():
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    steps = np.arange(40)
    depth = (steps - 17.3) ** 2
    unix = kav.analyse(1.7e9 + steps, depth, t_offset="auto")
    dated = kav.analyse(np.datetime64("2024-03-01T12:00:00") + steps.astype("timedelta64[s]"), depth)
    for analysis, label in ((kav.analyse(steps, depth), "t [s]"), (unix, "t [s] - 1700000000.0"),
                            (dated, "t [s] (s since 2024-03-01T12:00)")):
        figure, axes = plt.subplots(1, 2)  # a numpy array of two Axes
        for given in (axes, list(axes), tuple(axes)):
            overview, zoom = kav.plot(analysis, given, t_label="t [s]")
            assert (overview, zoom) == tuple(axes) and overview.get_xlabel() == zoom.get_xlabel() == label
        plt.close(figure)
    figure, axes = plt.subplots(1, 3)
    for wrong in (axes, axes[:1], "ax"):
        with pytest.raises(TypeError, match="ax must be None, an Axes or two Axes"):
            kav.plot(unix, wrong)
    plt.close(figure)
