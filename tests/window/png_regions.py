#!/usr/bin/env python3
"""Compares rectangles of two screenshots of the same size (PNGs as the games
write them) and says whether each shows the same pixels in both.

usage: png_regions.py same|differ A.png B.png NAME=X0,Y0,X1,Y1 ...
  same:   every region must be the same in A and B;
  differ: every region must differ somewhere between A and B.
  X0 Y0 X1 Y1: the rectangle's corners in pixels (inclusive).

Prints one line per region; exit status 1 when a region is not as asked,
2 on bad input.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import BadInput, read_png  # noqa: E402


def parse_region(text):
    name, _, corners = text.partition("=")
    values = [int(v) for v in corners.split(",")]
    if not name or len(values) != 4:
        raise BadInput(f"'{text}' is no region NAME=X0,Y0,X1,Y1")
    return name, values


def main(argv):
    if len(argv) < 5 or argv[1] not in ("same", "differ"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    want_same = argv[1] == "same"
    try:
        wa, ha, a = read_png(argv[2])
        wb, hb, b = read_png(argv[3])
        if (wa, ha) != (wb, hb):
            raise BadInput(f"{argv[2]} is {wa}x{ha}, {argv[3]} {wb}x{hb}")
        regions = [parse_region(r) for r in argv[4:]]
        for _, (x0, y0, x1, y1) in regions:
            if not (0 <= x0 <= x1 < wa and 0 <= y0 <= y1 < ha):
                raise BadInput(f"{x0},{y0}-{x1},{y1} is not inside {wa}x{ha}")
    except (BadInput, ValueError, OSError) as e:
        print(f"png_regions: {e}", file=sys.stderr)
        return 2
    faults = 0
    for name, (x0, y0, x1, y1) in regions:
        first = next(((x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
                      if a[y][x] != b[y][x]), None)
        if first is None:
            verdict = "same"
        else:
            x, y = first
            verdict = (f"differs, first at {x},{y}: #{bytes(a[y][x]).hex()} "
                       f"against #{bytes(b[y][x]).hex()}")
        ok = (first is None) == want_same
        faults += not ok
        print(f"{'' if ok else 'FAULT: '}{name} ({x0},{y0}-{x1},{y1}): {verdict}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
