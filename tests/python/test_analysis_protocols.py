# SPDX-License-Identifier: MIT
"""kav.Analysis as a value: to_dict, == on the bits, pickling (and so
multiprocessing)."""

import concurrent.futures
import multiprocessing
import os
import pathlib
import pickle

import numpy as np

import kav
from series_samples import generated_series

SOURCE = pathlib.Path(os.environ["KAV_SOURCE_DIR"])


def nine_pairs():
    return kav.read_series(SOURCE / "examples" / "nine_pairs.dat")


def properties():
    """The results: every property but source, which says where the series came from."""
    return [name for name, value in vars(kav.Analysis).items() if isinstance(value, property) and name != "source"]


def test_to_dict_holds_every_result_with_arrays_as_writable_copies():
    analysis = kav.analyse(*nine_pairs())
    values = analysis.to_dict()
    assert list(values) == properties()
    for name, value in values.items():
        shown = getattr(analysis, name)
        if isinstance(shown, np.ndarray):
            assert value.dtype == np.float32 and value.tobytes() == shown.tobytes() and value.flags.writeable
            assert not np.shares_memory(value, shown)
        else:
            assert type(value) is type(shown) and value == shown
    assert values["point_count"] == 9 and values["extremum"] == np.float32(5.0011706)


def test_equality_is_on_the_bits():
    t, x = nine_pairs()
    analysis = kav.analyse(t, x)
    assert analysis == kav.analyse(t.copy(), x.copy()) and not analysis != kav.analyse(t, x)
    # One value one unit in the last place away, at the edge of the series:
    # results that a tolerance would call equal.
    nudged = x.copy()
    nudged[0] = np.nextafter(nudged[0], np.float32(np.inf))
    other = kav.analyse(t, nudged)
    assert np.allclose(other.series_x, analysis.series_x, rtol=1e-6)
    assert analysis != other
    assert analysis != "an analysis" and analysis != None  # noqa: E711


def test_a_pickle_gives_the_same_bits_and_attributes_back():
    for seed in (3, 6, 9, 12):  # ties in time among them: the order of the pairs as given matters
        try:
            analysis = kav.analyse(*generated_series(seed))
        except kav.KavError:
            continue
        analysis.source = ("run", seed)
        copy = pickle.loads(pickle.dumps(analysis, protocol=pickle.HIGHEST_PROTOCOL))
        assert copy == analysis and copy.report() == analysis.report() and copy.source == ("run", seed)
        copy.source = "elsewhere"
        assert copy == analysis


def analysed_in_another_process(seed):
    return kav.analyse(*generated_series(seed))


def test_a_process_pool_returns_analyses():
    seeds = [21, 22, 25]
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(max_workers=2, mp_context=context) as pool:
        results = list(pool.map(analysed_in_another_process, seeds))
    assert results == [kav.analyse(*generated_series(seed)) for seed in seeds]


def test_a_pickle_keeps_the_offset_of_t():
    t, x = nine_pairs()
    for given, offset in ((1.7e9 + t.astype(np.float64), "auto"),
                          (np.datetime64("2026-12-25T10:00:00") + (t * 1e9).astype("timedelta64[ns]"), None)):
        analysis = kav.analyse(given, x, t_offset=offset)
        copy = pickle.loads(pickle.dumps(analysis))
        assert copy == analysis and copy.t_offset == analysis.t_offset
        assert copy.extremum_absolute == analysis.extremum_absolute


def test_a_pickle_of_this_version_restores_the_results_without_analysing_again():
    analysis = kav.analyse(*generated_series(25))
    state = analysis.__getstate__()
    assert state[0] == kav.__version__

    def loaded(state):
        copy = kav.Analysis.__new__(kav.Analysis)
        copy.__setstate__(state)
        return copy

    # Results that no analysis of the series gives come back as they were
    # pickled: nothing was analysed. The snr is the fifth float after the
    # four counts.
    results = bytearray(state[5])
    snr_at = 4 * 4
    results[snr_at:snr_at + 4] = np.float32(1234.5).tobytes()
    assert loaded(state[:5] + (bytes(results),)).snr == 1234.5
    # Another version, results cut short or of counts out of range, and a
    # pickle of a version that kept none: the series is analysed again.
    counts = np.frombuffer(state[5][:16], np.int32).copy()
    counts[2] = counts[0]  # more level sets than a series of N pairs can have
    others = [("0.0.1",) + state[1:5] + (bytes(results),), state[:5] + (bytes(results[:-4]),),
              state[:5] + (counts.tobytes() + bytes(results[16:]),), state[:5]]
    for other in others:
        assert loaded(other) == analysis


def test_a_bootstrap_pickles_to_the_same_bits():
    result = kav.bootstrap(*generated_series(25), replicates=30, seed=7)
    copy = pickle.loads(pickle.dumps(result))
    assert copy == result and repr(copy) == repr(result)
    assert np.float32(copy.sigma_opt).tobytes() == np.float32(result.sigma_opt).tobytes()
    assert copy != kav.bootstrap(*generated_series(25), replicates=30, seed=8)
