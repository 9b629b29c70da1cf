#!/usr/bin/env python3
"""Checks that a screenshot taken as the window shows it is the console's own
picture of the same moment scaled to 1600 x 1200: every pixel of the large
one is the pixel of the small one it lies over (for mode 7's 320 x 200,
blocks of 5 x 6, which the sharp scaling leaves unfiltered).

usage: shown_scale_check.py PICTURE.png SHOWN.png

Exit status 1 when they differ (the first place is printed), 2 on bad input.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import BadInput, read_png  # noqa: E402

SHOWN_WIDTH, SHOWN_HEIGHT = 1600, 1200


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        width, height, picture = read_png(argv[1])
        shown_width, shown_height, shown = read_png(argv[2])
    except (BadInput, OSError) as e:
        print(e, file=sys.stderr)
        return 2
    if (shown_width, shown_height) != (SHOWN_WIDTH, SHOWN_HEIGHT):
        print(f"{argv[2]} is {shown_width} x {shown_height}, not {SHOWN_WIDTH} x {SHOWN_HEIGHT}")
        return 1
    if SHOWN_WIDTH % width or SHOWN_HEIGHT % height:
        print(f"{width} x {height} does not go into {SHOWN_WIDTH} x {SHOWN_HEIGHT} by whole repeats")
        return 2
    across, down = SHOWN_WIDTH // width, SHOWN_HEIGHT // height
    for y in range(SHOWN_HEIGHT):
        for x in range(SHOWN_WIDTH):
            if shown[y][x] != picture[y // down][x // across]:
                print(f"({x}, {y}) is {shown[y][x]}, the picture's ({x // across}, {y // down}) "
                      f"{picture[y // down][x // across]}")
                return 1
    print(f"{argv[2]}: {width} x {height} in blocks of {across} x {down}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
