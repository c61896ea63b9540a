# SPDX-License-Identifier: MIT
"""KAV: where a sampled, noisy signal has its lowest point, and how well that
position is determined, with the numbers, report and summary of the kav
program, bit for bit.

    t, x = kav.read_series('examples/nine_pairs.dat')   # or kav.read_table('run.csv')
    a = kav.analyse(t, x)
    print(a.extremum, '+/-', a.error)

Many series at once, on every core: kav.analyse_many(series) and
kav.table(results); many dips in one long record: kav.analyse_dips(t, x); pictures: a.svg() is kav-plot's picture, which a notebook
shows for an Analysis, and kav.plot(a) draws its panels with matplotlib."""

from kav._kav import (SERIES_CAPACITY, Analysis, Bootstrap, KavError, PrecisionWarning, __version__, analyse,
                      bootstrap, detrend, read_series, trim_to_dip)
from kav._dips import analyse_dips, find_dips, fit_period, plot_dips
from kav._many_series import analyse_many, table
from kav._matplotlib import plot
from kav._tables import Table, read_table

# Pickles and messages name the classes by the package.
Analysis.__module__ = "kav"
KavError.__module__ = "kav"
PrecisionWarning.__module__ = "kav"
Bootstrap.__module__ = "kav"

__all__ = ["SERIES_CAPACITY", "Analysis", "Bootstrap", "KavError", "PrecisionWarning", "Table", "__version__",
           "analyse", "analyse_dips", "analyse_many", "bootstrap", "detrend", "find_dips", "fit_period", "plot",
           "plot_dips", "read_series", "read_table", "table", "trim_to_dip"]
