# SPDX-License-Identifier: MIT
"""What a user of the package meets first: signatures, docstrings, the refusal
of wrong arguments and the class of the failures."""

import inspect
import os
import pathlib

import numpy as np
import pytest

import kav
import kav.dask

SOURCE = pathlib.Path(os.environ["KAV_SOURCE_DIR"])
FUNCTIONS = [getattr(kav, name) for name in kav.__all__ if inspect.isroutine(getattr(kav, name))]


def test_every_public_function_has_its_signature_as_written():
    signatures = {function.__name__: str(inspect.signature(function)) for function in FUNCTIONS}
    assert set(signatures) == {"analyse", "analyse_many", "bootstrap", "detrend", "plot", "read_series", "read_table",
                               "table", "trim_to_dip", "find_dips", "analyse_dips", "fit_period", "plot_dips"}
    assert signatures["analyse"] == "(t, x, t_offset=None)"
    assert signatures["trim_to_dip"] == "(t, x, margin=0.1)"
    assert signatures["detrend"] == "(t, x, margin=0.1)"
    assert signatures["bootstrap"] == "(t, x, replicates=200, seed=0, t_offset=None)"
    assert signatures["read_series"] == "(path)"
    for method in (kav.Analysis.report, kav.Analysis.summary, kav.Analysis.to_dict, kav.Analysis.svg):
        assert next(iter(inspect.signature(method).parameters)) == "self"
    assert str(inspect.signature(kav.analyse([1, 2, 3, 4], [3, 1, 2, 4]).svg)) == "(title=None, t_label='t', x_label='x')"


@pytest.mark.parametrize("function", [kav.analyse, kav.trim_to_dip, kav.detrend, kav.bootstrap, kav.read_series, kav.plot,
                                      kav.read_table, kav.dask.table, kav.find_dips, kav.analyse_dips,
                                      kav.fit_period, kav.plot_dips])
def test_the_docstrings_have_numpydoc_sections(function):
    doc = inspect.getdoc(function)
    assert "Parameters\n----------\n" in doc and "Returns\n-------\n" in doc
    # Every parameter is described.
    described = doc.split("Parameters\n----------\n")[1].split("Returns\n")[0]
    for name in inspect.signature(function).parameters:
        assert name in described, name


def series():
    t = np.linspace(0.0, 20.0, 3000)
    return t, (t - 9.3) ** 2


@pytest.mark.parametrize("call, failure, message", [
    (lambda t, x: kav.bootstrap(t, x, seed=-1), ValueError, "seed must be an integer in 0..18446744073709551615"),
    (lambda t, x: kav.bootstrap(t, x, seed=2**64), ValueError, "seed must be an integer in 0..18446744073709551615"),
    (lambda t, x: kav.bootstrap(t, x, seed="1"), TypeError, "seed must be an integer in 0..18446744073709551615, not str"),
    (lambda t, x: kav.bootstrap(t, x, 0), ValueError, "replicates must be an integer in 1..100000"),
    (lambda t, x: kav.bootstrap(t, x, 2.0), TypeError, "replicates must be an integer in 1..100000, not float"),
    (lambda t, x: kav.bootstrap(t, x, True), TypeError, "replicates must be an integer in 1..100000, not bool"),
    (lambda t, x: kav.trim_to_dip(t, x, margin="0.1"), TypeError, "margin must be a real number, not str"),
    (lambda t, x: kav.trim_to_dip(t, x, margin=-1), ValueError, "margin must be a finite number >= 0"),
    (lambda t, x: kav.detrend(t, x, margin="0.1"), TypeError, "margin must be a real number, not str"),
    (lambda t, x: kav.analyse(t), TypeError, "analyse(): missing a required argument: 'x'"),
    (lambda t, x: kav.analyse(t, x, offset="auto"), TypeError, "analyse(): got an unexpected keyword argument 'offset'"),
    (lambda t, x: kav.analyse(t, x, None, None), TypeError, "analyse(): too many positional arguments"),
    (lambda t, x: kav.trim_to_dip(t, x=x, t=t), TypeError, "trim_to_dip(): multiple values for argument 't'"),
    (lambda t, x: kav.read_series(t, x), TypeError, "read_series(): too many positional arguments"),
])
def test_a_wrong_argument_is_refused_by_its_name_alone(call, failure, message):
    with pytest.raises(failure) as refusal:
        call(*series())
    assert str(refusal.value) == message and refusal.value.__context__ is None


def test_a_kav_error_is_a_value_error_with_the_parts_of_its_block(tmp_path):
    with pytest.raises(ValueError) as caught:
        kav.analyse([1.0, 2.0], [3.0, 1.0])
    error = caught.value
    assert isinstance(error, kav.KavError)
    # A refusal: the program's block shows no Error Code for it.
    assert (error.kind, error.code, error.status, error.source) == ("refusal", 0, 0, None)
    assert error.message == "Too few data points: N=2, at least 3 are needed"
    with pytest.raises(kav.KavError) as caught:
        kav.read_series(tmp_path / "absent.dat")
    assert (caught.value.kind, caught.value.code, caught.value.class_text) == ("io", 1032, "File not found")
    assert caught.value.source is None
