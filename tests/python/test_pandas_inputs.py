# SPDX-License-Identifier: MIT
"""pandas objects in kav.analyse, kav.analyse_many and kav.bootstrap: Series
paired by index label, date-times with a zone, durations, the nullable dtypes
of convert_dtypes(), missing values, dicts of labelled series."""
import numpy as np
import pytest

import kav
from series_samples import write_series

pandas = pytest.importorskip("pandas")

# A dip at 4.21 s sampled every 0.25 s, whose t every form below holds exactly.
T = np.arange(48) * 0.25
X = (T - 4.21) ** 2 + 0.05 * np.sin(7.0 * T)
START = pandas.Timestamp("2024-03-31 00:30", tz="Europe/Paris")  # a change of clock within the series


def times_in_every_form():
    durations = pandas.to_timedelta(T, unit="s")
    dates = START + durations
    return {
        "float seconds": T,
        "numpy timedelta64": durations.to_numpy(),
        "numpy timedelta64[ms]": durations.to_numpy().astype("m8[ms]"),
        "pandas timedelta Series": pandas.Series(durations),
        "numpy datetime64": dates.tz_convert(None).to_numpy(),
        "tz-aware Series": pandas.Series(dates),
        "tz-aware DatetimeIndex": dates,
        "nullable Float64": pandas.Series(T, dtype="Float64"),
    }


def test_every_form_of_the_same_times_gives_the_bits_of_float_seconds():
    expected = kav.analyse(T, X)
    assert expected.extremum == pytest.approx(4.21, abs=0.01)
    many = kav.analyse_many([(t, X) for t in times_in_every_form().values()])
    for (form, t), from_many in zip(times_in_every_form().items(), many):
        a = kav.analyse(t, X)
        assert (a.extremum, a.symmetric_extremum, a.error) == (
            expected.extremum, expected.symmetric_extremum, expected.error), form
        assert from_many.extremum == expected.extremum, form
    # Durations are numbers of seconds, and take an offset as numbers do.
    shifted = kav.analyse(pandas.to_timedelta(1000.0 + T, unit="s"), X, t_offset="auto")
    assert shifted.t_offset == 1000.0 and shifted.extremum == expected.extremum
    dated = kav.analyse(times_in_every_form()["tz-aware Series"], X)
    assert dated.extremum_absolute == np.datetime64(START.tz_convert(None).to_datetime64()) + np.timedelta64(
        round(float(expected.extremum) * 1e9), "ns")
    assert kav.bootstrap(pandas.to_timedelta(T, unit="s"), X, 50).sigma_opt == kav.bootstrap(T, X, 50).sigma_opt


def test_series_are_paired_by_their_index_labels():
    expected = kav.analyse(T, X)
    t = pandas.Series(T, index=[f"p{i}" for i in range(len(T))])
    x = pandas.Series(X, index=t.index)
    for other in (x[::-1], x.sample(frac=1.0, random_state=3)):
        assert kav.analyse(t, other) == expected
        assert kav.analyse_many([(t, other)])[0] == expected
        assert kav.bootstrap(t, other, 50).sigma_opt == kav.bootstrap(T, X, 50).sigma_opt
    assert kav.analyse(t[::-1], x) == kav.analyse(T[::-1], X[::-1])  # the order of t is kept
    # Equal indexes pair by position, repeated labels and all.
    repeated = np.repeat(np.arange(len(T) // 2), 2)
    assert kav.analyse(pandas.Series(T, index=repeated), pandas.Series(X, index=repeated)) == expected


@pytest.mark.parametrize("x_index, problem", [
    (np.arange(1, 49), "t's label 0 is not in x's index"),
    (np.arange(47), "48 labels against 47"),
    (np.r_[np.arange(47), 0][::-1], "their labels repeat"),
])
def test_series_whose_labels_differ_are_refused_naming_the_problem(x_index, problem):
    t = pandas.Series(T, index=np.arange(48))
    x = pandas.Series(X[: len(x_index)], index=x_index)
    with pytest.raises(ValueError, match=problem):
        kav.analyse(t, x)
    with pytest.raises(ValueError, match=r"series\[0\] t and x are pandas Series whose indexes differ"):
        kav.analyse_many([(t, x)])
    with pytest.raises(ValueError, match=problem):
        kav.bootstrap(t, x, 10)


def frame_of_three_wells():
    wells = np.repeat(["b", "a", "c"], len(T))
    return pandas.DataFrame({"well": wells, "t": np.tile(T, 3), "x": np.concatenate([X, X + 1.0, X * 2.0])})


def test_a_frame_of_converted_dtypes_and_zoned_dates_gives_the_results_of_float64_columns():
    frame = frame_of_three_wells()
    expected = kav.table(kav.analyse_many(frame, group="well"))
    assert list(expected["file"]) == ["b", "a", "c"]
    converted = frame.convert_dtypes()
    assert str(converted["x"].dtype) == "Float64" and str(converted["well"].dtype) == "string"
    assert kav.table(kav.analyse_many(converted, group="well")).equals(expected)
    integers = frame.assign(x=(frame["x"] * 1000).round().astype("Int64"))
    assert kav.table(kav.analyse_many(integers, group="well"))["extremum_opt"].tolist() == [
        kav.analyse(rows["t"].to_numpy(), rows["x"].astype("int64").to_numpy()).extremum
        for _, rows in integers.groupby("well", sort=False)]
    zoned = frame.assign(t=START + pandas.to_timedelta(frame["t"], unit="s"))
    results = kav.analyse_many(zoned, group="well")
    # The same analyses; the absolute extrema are date-times here.
    absolute = ["t_offset", "extremum_absolute", "symmetric_extremum_absolute"]
    assert kav.table(results).drop(columns=absolute).equals(expected.drop(columns=absolute))
    assert all(isinstance(r.extremum_absolute, np.datetime64) for r in results)
    # Interleaved rows give each well its pairs in the frame's order.
    shuffled = frame.sample(frac=1.0, random_state=4)
    order = list(dict.fromkeys(shuffled["well"]))
    for key, result in zip(order, kav.analyse_many(shuffled, group="well")):
        rows = shuffled[shuffled["well"] == key]
        assert result.source == key and result == kav.analyse(rows["t"].to_numpy(), rows["x"].to_numpy())


def test_a_missing_value_is_refused_naming_its_row():
    x = pandas.Series(X, index=np.arange(100, 148), dtype="Float64")
    x[105] = pandas.NA
    message = r"x has a missing value \(pd.NA or NaT\) at position 5 \(label 105\).*dropna"
    with pytest.raises(ValueError, match=message):
        kav.analyse(pandas.Series(T, index=x.index), x)
    with pytest.raises(ValueError, match=message):
        kav.bootstrap(T, x, 10)
    with pytest.raises(ValueError, match="series 'q' x has a missing value"):
        kav.analyse_many({"p": (T, X), "q": (T, x)})
    dates = pandas.Series(START + pandas.to_timedelta(T, unit="s"))
    dates[3] = pandas.NaT
    with pytest.raises(ValueError, match=r"t has a missing value .* at position 3 \(label 3\)"):
        kav.analyse(dates, X)
    frame = frame_of_three_wells().convert_dtypes()
    frame.loc[50, "x"] = pandas.NA
    with pytest.raises(ValueError, match=r"column 'x' has a missing value .* at position 50 \(label 50\)"):
        kav.analyse_many(frame, group="well")


def test_a_dict_keeps_its_labels_as_the_sources(tmp_path):
    path = tmp_path / "series.dat"
    write_series(path, T, X.astype(np.float32))
    one_well = pandas.DataFrame({"time": T, "depth": X})
    series = {"pairs": (T, X), ("well", 7): (pandas.Series(T), pandas.Series(X)), "frame": one_well,
              "file": path}
    results = kav.analyse_many(series, t="time", x="depth")
    assert [r.source for r in results] == list(series)
    assert kav.table(results)["file"].tolist() == list(series)
    assert results[0] == results[1] == results[2] == kav.analyse(T, X)
    assert results[3] == kav.analyse(*kav.read_series(path))
    with pytest.raises(ValueError, match="no column 'time'"):
        kav.analyse_many({"frame": one_well.rename(columns={"time": "t"})}, t="time", x="depth")
    with pytest.raises(TypeError, match="series 'bad' is neither a path nor a pair"):
        kav.analyse_many({"bad": 3.0})
