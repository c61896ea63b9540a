#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the adversarial series set: 512-point inputs (and two failing runs)
that drive each stage to its costliest case, for tools/callgrind_worst_case.sh
and the differential tests.

    tools/adversarial_series.py [FOLDER]

FOLDER defaults to tests/adversarial. The files are committed; the script
says how they were made and writes the same bytes on every run.

  all_t_one_float     t = 1e6 + i 1e-5: every time reads as the same float
  two_t_interleaved   t alternates between two neighbouring floats of 1e6
  ties_of_16_shuffled runs of 16 equal times, the pairs in shuffled order
  all_x_one_float     every value the same float
  zig_zag             a triangle wave: few distinct levels, many of each
  ringing             a decaying oscillation: hundreds of distinct levels,
                      each crossed dozens of times
  tiny_dip_e18        a dip of magnitude below 1e-10 written %.18e
  tiny_dip_repeat     the same values written 1*v
  tiny_dip_minus_exp  the same values with the exponent written 1.5-11
  blank_runs_600      the dip with 600 blanks between the values of a pair
  tab_runs_600        the same with 600 tabs
  empty_lines_300     a pair a line, each followed by 300 empty lines
  exponent_5_digits   the dip written %.6E with five exponent digits
  tiny_exponent_5     the tiny dip written so, its exponents beyond 10^27
  digits_132          every value a 132-character field of digits
  parentheses         every value in parentheses: (t) (x)
  parentheses_blanks  the same with 300 blanks after each value inside
  comma_blanks        values separated by a comma between blanks: t , x ,
  base_36_repeat      every value behind the repeat count 36#1*
  fail_lf_line_ends   a dip whose lines end with LF alone (a bad number)
  fail_too_few_points one pair
"""
import math
import os
import random
import sys

POINTS = 512


def crlf(pairs, fmt="%s %s"):
    return "".join((fmt % pair) + "\r\n" for pair in pairs)


def dip(r, i, depth=10.0, noise=0.05):
    u = (i / (POINTS - 1) - 0.5) / 0.5
    if i == 0 or i == POINTS - 1:
        return depth * 1.6
    return depth * u * u + noise * (r.random() - 0.5)


def minus_exponent(text):
    # "1.234e-11" -> "1.234-11": the minus sign standing for "E-".
    mantissa, exponent = text.split("e")
    return mantissa + exponent if exponent.startswith("-") else mantissa + "e" + exponent


def five_digit_exponent(text):
    # "1.234560E-03" -> "1.234560E-00003".
    mantissa, exponent = text.split("E")
    return "%sE%s%05d" % (mantissa, exponent[0], int(exponent[1:]))


def padded(text, width=132):
    # The value with zeros after its last digit, to width characters.
    return text + ("" if "." in text else ".") + "0" * (width - len(text) - ("." not in text))


def main(arguments):
    if arguments and arguments[0] in ("-h", "--help"):
        sys.stdout.write(__doc__)
        return 0
    if len(arguments) > 1:
        sys.stderr.write(__doc__)
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    folder = arguments[0] if arguments else os.path.join(here, "..", "tests", "adversarial")
    os.makedirs(folder, exist_ok=True)
    r = random.Random(23)
    files = {}

    files["all_t_one_float"] = crlf(("%.5f" % (1e6 + i * 1e-5), "%.6f" % dip(r, i)) for i in range(POINTS))
    files["two_t_interleaved"] = crlf(
        ("%.4f" % (1e6 + 0.0625 * (i % 2)), "%.6f" % dip(r, i)) for i in range(POINTS))
    order = list(range(POINTS))
    r.shuffle(order)
    files["ties_of_16_shuffled"] = crlf(("%.4f" % ((i // 16) * 0.25), "%.6f" % dip(r, i)) for i in order)
    files["all_x_one_float"] = crlf(("%.4f" % (i * 0.01), "2.5") for i in range(POINTS))
    files["zig_zag"] = crlf(
        ("%.4f" % (i * 0.01), "%d" % (100 if i in (0, POINTS - 1) else abs(i % 22 - 11)))
        for i in range(POINTS))
    files["ringing"] = crlf(
        ("%.4f" % (i * 0.01),
         "%.6f" % (20.0 if i in (0, POINTS - 1) else 5.0 + 4.0 * math.exp(-i / 400.0) * math.cos(i * 0.9)))
        for i in range(POINTS))

    tiny = [("%.18e" % (i * 1e-3), "%.18e" % (dip(r, i) * 1e-12)) for i in range(POINTS)]
    files["tiny_dip_e18"] = crlf(tiny)
    files["tiny_dip_repeat"] = crlf(tiny, "1*%s 1*%s")
    files["tiny_dip_minus_exp"] = crlf((minus_exponent(t), minus_exponent(x)) for t, x in tiny)

    files["fail_lf_line_ends"] = "".join("%.4f %.6f\n" % (i * 0.01, dip(r, i)) for i in range(POINTS))
    files["fail_too_few_points"] = "0.0000 1.000000\r\n"

    # The reader's layouts, after the files above so that those keep their bytes.
    plain = [("%.4f" % (i * 0.01), "%.6f" % dip(r, i)) for i in range(POINTS)]
    files["blank_runs_600"] = crlf(plain, "%s" + " " * 600 + "%s")
    files["tab_runs_600"] = crlf(plain, "%s" + "\t" * 600 + "%s")
    files["empty_lines_300"] = crlf(plain, "%s %s" + "\r\n" * 300)
    files["exponent_5_digits"] = crlf(
        (five_digit_exponent("%.6E" % (i * 0.01)), five_digit_exponent("%.6E" % dip(r, i))) for i in range(POINTS))
    files["tiny_exponent_5"] = crlf(
        (five_digit_exponent("%.17E" % float(t)), five_digit_exponent("%.17E" % float(x))) for t, x in tiny)
    files["digits_132"] = crlf((padded(t), padded(x)) for t, x in plain)
    files["parentheses"] = crlf(plain, "(%s) (%s)")
    files["parentheses_blanks"] = crlf(plain, "(%s" + " " * 300 + ") (%s" + " " * 300 + ")")
    files["comma_blanks"] = crlf(plain, "%s , %s ,")
    files["base_36_repeat"] = crlf(plain, "36#1*%s 36#1*%s")


    for name, text in files.items():
        with open(os.path.join(folder, name + ".dat"), "w", newline="") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
