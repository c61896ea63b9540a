# SPDX-License-Identifier: MIT
"""The module's results do not depend on the floating-point modes of the
process: with flush-to-zero and denormals-are-zero set (as an extension built
with -ffast-math sets them for the whole interpreter) and rounding upward,
a dip whose values are subnormal floats gives the bits it gives in the
default modes, and every call gives the thread's modes back.

The modes are set in-process through the C library's fesetenv: on x86-64 its
environment holds the x87 environment (28 bytes), then MXCSR."""

import contextlib
import ctypes

import numpy as np
import pytest

import kav

LIBC = ctypes.CDLL(None)
ENVIRONMENT_SIZE = 32
MXCSR_AT = slice(28, 32)
FLUSH_TO_ZERO_AND_DENORMALS_ARE_ZERO = 0x8040
FE_UPWARD = 0x800


def environment():
    saved = ctypes.create_string_buffer(ENVIRONMENT_SIZE)
    assert LIBC.fegetenv(saved) == 0
    return saved


def mxcsr():
    """MXCSR without its status flags."""
    return int.from_bytes(environment().raw[MXCSR_AT], "little") & ~0x3F


@contextlib.contextmanager
def flushing_and_rounding_upward():
    saved = environment()
    changed = ctypes.create_string_buffer(saved.raw, ENVIRONMENT_SIZE)
    flushing = int.from_bytes(saved.raw[MXCSR_AT], "little") | FLUSH_TO_ZERO_AND_DENORMALS_ARE_ZERO
    changed[MXCSR_AT] = flushing.to_bytes(4, "little")
    assert LIBC.fesetenv(changed) == 0 and LIBC.fesetround(FE_UPWARD) == 0
    set_mxcsr = mxcsr()
    assert set_mxcsr & FLUSH_TO_ZERO_AND_DENORMALS_ARE_ZERO == FLUSH_TO_ZERO_AND_DENORMALS_ARE_ZERO
    try:
        yield set_mxcsr
    finally:
        assert LIBC.fesetenv(saved) == 0


def dip(scale):
    """64 pairs of a noisy parabola capped at 4, times `scale`, as float64."""
    t = np.arange(1.0, 65.0)
    x = np.minimum(((t - 30.4) / 12.0) ** 2 + 0.15 * np.sin(t * 12.9898) * np.cos(t * 78.233), 4.0)
    return t, x * scale


def scalars(analysis):
    return tuple(getattr(analysis, name) for name in (
        "snr", "minimum", "extremum", "error", "variance", "rms", "entropy", "symmetric_variance"))


@pytest.mark.parametrize("scale", [1e-41, 3e-39])
def test_the_modes_of_the_process_change_no_result(tmp_path, scale):
    t, x = dip(scale)
    path = tmp_path / "dip.dat"
    path.write_bytes("".join(f"{a:.9g} {b:.9g}\r\n" for a, b in zip(t, x.astype(np.float32).tolist())).encode())
    narrow_t = t * 1e-21  # variances near 1e-43: subnormal floats
    narrower_t, unscaled_x = t * 3e-38, x / scale  # sigmas near 5e-39
    far_t = t + 1.7e15  # t_offset + To rounds to nearest, 1.7e15 + 30.25, not upward to + 30.5
    calls = {
        "analyse": lambda: kav.analyse(t, x),
        "report": lambda: kav.analyse(t, x).report(),
        "svg": lambda: kav.analyse(t, x).svg(),
        "warnings": lambda: kav.analyse(t, x).warnings,
        "read_series": lambda: kav.analyse(*kav.read_series(str(path))),
        "analyse_many": lambda: kav.analyse_many([(t, x), str(path)] * 3, threads=2),
        "bootstrap": lambda: repr(kav.bootstrap(t, x, replicates=20, seed=3)),
        "extremum_absolute": lambda: kav.analyse(far_t, x, t_offset="auto").extremum_absolute,
        "scalars": lambda: scalars(kav.analyse(narrow_t, x)),
        "sigmas": lambda: (lambda b: (b.sigma_opt, b.sigma_sym))(kav.bootstrap(narrower_t, unscaled_x, 20, 3)),
        "trim_to_dip": lambda: [part.tolist() for part in kav.trim_to_dip(t, x, margin=0.3)],
        "detrend": lambda: kav.detrend(t, x)[1].tobytes(),  # bytes: numpy widens subnormals to 0 under DAZ
    }
    expected = {name: call() for name, call in calls.items()}
    assert expected["analyse"].symmetric_error > 0.0  # the dip read as a dip, not as zeros
    assert 0.0 < expected["scalars"][4] < 1.1754944e-38 and 0.0 < expected["sigmas"][0] < 1.1754944e-38
    with flushing_and_rounding_upward() as modes:
        for name, call in calls.items():
            got = call()
            assert mxcsr() == modes, f"{name} did not give the modes back"
            assert got == expected[name], name
