# SPDX-License-Identifier: MIT
"""kav.analyse with t_offset: t that float32 does not keep, an offset that
keeps them, and date-times as seconds since their first value."""
import warnings

import numpy as np
import pytest

import kav

I = np.arange(300)
UNIX_T = 1.7e9 + I  # one sample a second, as Unix times in seconds
DIP_X = (I - 142.0) ** 2 + 3.0 * np.sin(I)


def test_precision_warning_is_a_user_warning_naming_the_values_and_the_cure():
    assert issubclass(kav.PrecisionWarning, UserWarning)
    with pytest.warns(kav.PrecisionWarning) as caught:
        a = kav.analyse(UNIX_T, DIP_X)
    text = str(caught[0].message)
    assert "float32" in text and "t[0] = 1700000000 and t[1] = 1700000001" in text
    assert "300 distinct t become 3" in text and "t_offset='auto'" in text
    assert a.t_offset is None and a.extremum_absolute == a.extremum


def test_auto_offset_keeps_the_minimum_of_unix_times():
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # no PrecisionWarning with an offset
        a = kav.analyse(UNIX_T, DIP_X, t_offset="auto")
    assert a.t_offset == 1700000000.0
    assert isinstance(a.extremum_absolute, float)
    assert a.extremum_absolute == 1700000000.0 + a.extremum
    assert a.symmetric_extremum_absolute == 1700000000.0 + a.symmetric_extremum
    assert abs(a.extremum_absolute - 1700000142.0) < 1.0
    # The same numbers as an analysis of t - offset written by hand.
    b = kav.analyse(I.astype(float), DIP_X)
    assert (a.extremum, a.error) == (b.extremum, b.error)


def test_a_given_offset_and_day_numbers_moved_by_float32():
    mjd = 60000.1 + I[:40] * 0.001
    y = (I[:40] - 25.0) ** 2
    with pytest.warns(kav.PrecisionWarning, match="40 distinct t become 11"):
        kav.analyse(mjd, y)
    a = kav.analyse(mjd, y, t_offset=60000)
    assert a.t_offset == 60000.0
    assert abs(a.extremum_absolute - 60000.125) < 1e-3
    with pytest.raises(ValueError):
        kav.analyse(mjd, y, t_offset="first")


def test_the_precision_rule_sees_t_in_time_order_whatever_their_order():
    # Shuffled, reversed or with equal t: the same counts as in time order
    # (sorted t take a path without a sort).
    mjd = 60000.1 + I[:40] * 0.001
    y = (I[:40] - 25.0) ** 2
    shuffled = np.random.default_rng(7).permutation(40)
    for order in (shuffled, I[:40][::-1], np.repeat(I[:20], 2)):
        with pytest.warns(kav.PrecisionWarning) as caught:
            try:
                kav.analyse(mjd[order], y[order])
            except kav.KavError:
                pass  # t in pairs leave no dip; the warning comes first
        distinct = len(set(mjd[order]))
        kept = len(set(mjd.astype(np.float32)[order]))
        assert f"{distinct} distinct t become {kept}" in str(caught[0].message)


def test_series_that_float32_keeps_warn_nothing():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        a = kav.analyse(np.arange(9.0), [16.2, 8.9, 4.1, 1.05, 0.1, 0.95, 4.0, 9.1, 15.9])
    assert a.t_offset is None


def test_datetime64_is_seconds_since_the_first_never_nanoseconds():
    stamps = np.datetime64("2024-03-04T10:00:00", "ns") + np.arange(96) * np.timedelta64(15, "m")
    y = (np.arange(96) - 40.0) ** 2
    a = kav.analyse(stamps, y)
    assert a.t_offset == np.datetime64("2024-03-04T10:00:00", "ns")
    assert a.series_t[1] == 900.0  # seconds, not 9e11 nanoseconds
    assert isinstance(a.extremum_absolute, np.datetime64)
    assert abs((a.extremum_absolute - np.datetime64("2024-03-04T20:00:00")) / np.timedelta64(1, "s")) < 60
    assert a.extremum_absolute == a.t_offset + np.timedelta64(int(round(a.extremum * 1e9)), "ns")


def test_pandas_date_times_with_a_zone():
    pd = pytest.importorskip("pandas")
    stamps = pd.date_range("2024-03-04T11:00:00+01:00", periods=96, freq="15min")
    y = (np.arange(96) - 40.0) ** 2
    for t in (stamps, pd.Series(stamps)):
        a = kav.analyse(t, y)
        assert a.t_offset == np.datetime64("2024-03-04T10:00:00", "ns")  # UTC
        assert a.series_t[1] == 900.0


def test_float32_t_are_taken_as_they_are_with_the_same_bits_and_refusals():
    # The float32 path skips the precision check, which can never find a loss
    # there: the same analysis as the same values given as float64, no warning.
    rng = np.random.default_rng(11)
    for count in (9, 200, 512):
        t = np.sort(rng.uniform(1.0, 3.0, count)).astype(np.float32)
        t[5:9] = t[5]  # ties
        x = (4.0 * (t.astype(np.float64) - 2.0) ** 2 + rng.normal(0.0, 0.01, count)).astype(np.float32)
        x[0] = x[-1] = 10.0  # ends above the dip
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            fast = kav.analyse(t, x)
            assert fast == kav.analyse(t.astype(np.float64), x)
            assert fast == kav.analyse(t[::-1].copy()[::-1], x)  # a strided view reads the same
    for bad in (np.nan, np.inf):
        t = np.arange(9, dtype=np.float32)
        t[4] = bad
        with pytest.raises(ValueError) as fast_refusal:
            kav.analyse(t, np.ones(9))
        with pytest.raises(ValueError) as refusal:
            kav.analyse(t.astype(np.float64), np.ones(9))
        assert str(fast_refusal.value) == str(refusal.value)
