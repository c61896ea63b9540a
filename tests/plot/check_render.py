#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks what a person sees in a kav-plot picture rendered to PNG.

Usage: check_render.py PICTURE.svg PICTURE.png [--title-fits]

Reads the positions of the marks from the SVG and looks at the pixels of the
PNG (8-bit RGB or RGBA, as rsvg-convert and Chromium write it): the picture is
not blank; in the zoom frame the To line's red shows at To's column, the
dashed To(.5) line's green at its column, and the band's pink inside the band;
with --title-fits, the title ends before the right edge of the page.
Prints one line per failed check and exits 1 if any failed. Standard library
only.
"""
import re
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: unsupported PNG (depth {depth}, colour type {colour})")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line

    def pixel(x, y):
        line = rows[y]
        r, g, b = line[x * channels:x * channels + 3]
        if channels == 4:  # composed over the white page
            alpha = line[x * channels + 3] / 255.0
            r, g, b = (round(v * alpha + 255 * (1 - alpha)) for v in (r, g, b))
        return (r, g, b)

    return width, height, pixel


def near(colour, target, tolerance):
    return sum((a - b) ** 2 for a, b in zip(colour, target)) <= tolerance ** 2


def attributes(svg, css_class):
    """The attributes of every element of a class, in document order."""
    found = []
    for match in re.finditer(r'<\w+ class="%s"([^>]*)>' % re.escape(css_class), svg):
        found.append({k: float(v) for k, v in re.findall(r'(\w+)="(-?[\d.]+)"', match.group(1))})
    return found


# Colours as a line's edge pixels show them, blended with what lies under
# them: the To line's red (#d62728), the To(.5) line's green (#2ca02c), the
# band's pink (the red at 15 % over white, 249 228 229).
def is_red(p):
    return p[0] > 150 and p[0] - p[1] > 90 and p[0] - p[2] > 90


def is_green(p):
    return p[1] - p[0] > 60 and p[1] - p[2] > 60


def is_pink(p):
    return near(p, (249, 228, 229), 12)


def main():
    svg_path, png_path = sys.argv[1], sys.argv[2]
    title_fits = "--title-fits" in sys.argv[3:]
    svg = open(svg_path, encoding="utf-8").read()
    width, height, pixel = read_png(png_path)
    failures = []

    # Not blank: a white page with some marks on it.
    colours, marked = set(), 0
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            p = pixel(x, y)
            colours.add(p)
            marked += p != (255, 255, 255)
    if len(colours) < 50 or marked < 0.03 * (width // 2) * (height // 2):
        failures.append(f"the picture looks blank: {len(colours)} colours, {marked} marked pixels")

    zoom = attributes(svg, "frame")[1]
    top, bottom = int(zoom["y"]) + 2, int(zoom["y"] + zoom["height"]) - 2

    def share_in_column(x, looks_right):
        """The share of the zoom's rows where the column at x (or one beside
        it) shows the colour."""
        columns = [c for c in (int(x) - 1, int(x), int(x) + 1) if 0 <= c < width]
        hits = sum(any(looks_right(pixel(c, y)) for c in columns) for y in range(top, bottom))
        return hits / (bottom - top)

    to_x = attributes(svg, "extremum-opt")[1]["x1"]
    sym_x = attributes(svg, "extremum-sym")[1]["x1"]
    red = share_in_column(to_x, is_red)
    if red < 0.3:
        failures.append(f"the To line's red shows on {red:.0%} of column {to_x:.1f} in the zoom")
    green = share_in_column(sym_x, is_green)
    if green < 0.2:
        failures.append(f"the To(.5) line's green shows on {green:.0%} of column {sym_x:.1f} in the zoom")

    band = attributes(svg, "error-band")[1]
    if band["width"] > 20:
        # Inside the band, away from both lines.
        inside = band["x"] + 0.15 * band["width"]
        pink = share_in_column(inside, is_pink)
        if pink < 0.5:
            failures.append(f"the band's pink shows on {pink:.0%} of column {inside:.1f} in the zoom")

    if title_fits:
        # The title's row: nothing dark within the page's right margin.
        dark = [x for x in range(width - 8, width) for y in range(6, 30) if sum(pixel(x, y)) < 600]
        if dark:
            failures.append(f"the title runs into the right edge (dark pixels in columns {sorted(set(dark))})")

    for failure in failures:
        print(f"FAIL: {png_path}: {failure}")
    if not failures:
        print(f"{png_path}: not blank; To, To(.5) and the band show in the zoom")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
