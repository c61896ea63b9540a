# SPDX-License-Identifier: MIT
"""kav.plot: kav-plot's two panels drawn with matplotlib, for figures of one's own."""

import numpy as np

from kav import _kav

# kav-plot's colours.
_POINT, _SMOOTHED, _LEVEL_SET, _CENTROID, _OPTIMAL, _SYMMETRIC = (
    "#333333", "#1f5fa8", "#e69f00", "#2ca02c", "#d62728", "#2ca02c")


def _panels(ax):
    """The overview's and the zoom's Axes of `ax`: one Axes (no zoom), or any
    sequence or array of two (plt.subplots(1, 2)[1] is a numpy array)."""
    if hasattr(ax, "plot"):
        return ax, None
    try:
        panels = list(np.asarray(ax, dtype=object).ravel())
    except TypeError:
        panels = []
    if len(panels) != 2 or not all(hasattr(panel, "plot") for panel in panels):
        raise TypeError(f"ax must be None, an Axes or two Axes, not {type(ax).__name__}")
    return panels[0], panels[1]


def _time_label(t_label, t_offset):
    """t_label with what the analysed t are measured from, where t had an offset."""
    if t_offset is None:
        return t_label
    if isinstance(t_offset, np.datetime64):
        # As short as the date-time is exact: 2024-03-01T12:00, 2024-03-01T12:00:01.500.
        return f"{t_label} (s since {np.datetime_as_string(t_offset, unit='auto')})"
    return f"{t_label} - {t_offset!r}"


def plot(a, ax=None, *, t_label="t", x_label="x"):
    """Draws the analysis `a` as kav-plot does, with matplotlib.

    The overview (the pairs, the smoothed signal, the level sets, their
    centroids, To and To(.5) with the band To +/- |e(To)|) and the zoom around
    To (the centroids of the level sets at t = 0.5 and at t(*), against their
    level), on the same windows as kav-plot's picture. The panels show t as
    analysed: where t had an offset (t_offset, or date-times) the t axis says
    what t is measured from.

    Parameters
    ----------
    a : Analysis
        What kav.analyse() returned.
    ax : None, Axes or two Axes, optional
        None: a new figure with the two panels. Two Axes (a tuple, a list or
        the array that plt.subplots(1, 2)[1] is): the overview and the zoom.
        One Axes: the overview only.
    t_label, x_label : str, default 't' and 'x'
        The names of the axes, with their units if wanted ('t [s]').

    Returns
    -------
    (overview, zoom) : tuple of Axes
        The Axes drawn on; zoom is None where one Axes was given."""
    import matplotlib.pyplot as plt

    if not isinstance(a, _kav.Analysis):
        raise TypeError(f"not a kav.Analysis: {a!r}")
    if ax is None:
        _, (overview, zoom) = plt.subplots(2, 1, figsize=(7.5, 7.5), height_ratios=(3, 2), layout="constrained")
    else:
        overview, zoom = _panels(ax)
    t_label = _time_label(t_label, a.t_offset)
    windows = a._picture_windows()
    # Many marks are drawn smaller and finer, as kav-plot draws them, so that they do not merge.
    dense_levels, dense_points = a.level_count > 100, a.point_count > 100
    to, error, to_sym = a.extremum, a.error, a.symmetric_extremum
    t_opt = a.optimal_weight

    overview.axvspan(to - error, to + error, color=_OPTIMAL, alpha=0.15, lw=0, label="To \u00b1 |e(To)|")
    overview.hlines(a.level_s, a.level_y1, a.level_y2, color=_LEVEL_SET, lw=0.6 if dense_levels else 1,
                    alpha=0.7 if dense_levels else 0.8, label="level sets")
    overview.plot(a.series_t, a.series_x, "o", color=_POINT, alpha=0.4 if dense_points else 0.6,
                  ms=1.5 if dense_points else 3, mec="none" if dense_points else "white", mew=0.5, label="pairs")
    overview.plot(a.grid_y, a.grid_s, "-", color=_SMOOTHED, lw=1.8, label="smoothed")
    overview.plot(a.level_centroid, a.level_s, "o", color=_CENTROID, ms=2.5, label="centroids (y1 + y2) / 2")
    overview.axvline(to, color=_OPTIMAL, lw=1.6, label=f"To = {to:.7g}")
    overview.axvline(to_sym, color=_SYMMETRIC, lw=1.6, ls=(0, (6, 4)), label=f"To(.5) = {to_sym:.7g}")
    overview.set_xlim(windows["t"])
    overview.set_ylim(windows["x"])
    overview.set_xlabel(t_label)
    overview.set_ylabel(x_label)
    overview.set_title(f"N = {a.point_count}, t(*) = {t_opt:.4f}, To = {to:.7g} \u00b1 {error:.4g}", fontsize=10)
    overview.legend(fontsize=8, loc="best")
    if zoom is None:
        return overview, None

    zoom.axvspan(to - error, to + error, color=_OPTIMAL, alpha=0.15, lw=0)
    zoom.plot(a.grid_y, a.grid_s, "-", color=_SMOOTHED, lw=1.8, alpha=0.5)
    optimal = a.level_y2 + t_opt * (a.level_y1 - a.level_y2)
    zoom.plot(optimal, a.level_s, "o", mfc="none", mec=_OPTIMAL, ms=4, label="centroids at t(*)")
    zoom.plot(a.level_centroid, a.level_s, "o", color=_CENTROID, ms=3, label="centroids at t = 0.5")
    zoom.axvline(to, color=_OPTIMAL, lw=1.6, label="To")
    zoom.axvline(to_sym, color=_SYMMETRIC, lw=1.6, ls=(0, (6, 4)), label="To(.5)")
    zoom.set_xlim(windows["zoom_t"])
    zoom.set_ylim(windows["zoom_level"])
    zoom.set_xlabel(t_label)
    zoom.set_ylabel("level")
    zoom.set_title("Around To: the centroids of the level sets", fontsize=10)
    zoom.legend(fontsize=8, loc="best")
    return overview, zoom
