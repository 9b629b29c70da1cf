#!/usr/bin/env python3
"""Compares a window's icon, as xprop prints its _NET_WM_ICON in numbers, with
an icon PNG: the same size and every pixel the same, opaque.

usage: xprop -id WIN -notype -f _NET_WM_ICON 32c '=$0+\\n' _NET_WM_ICON |
       window_icon_check.py ICON.png
Exit status 0 when they match, 1 when not, 2 on bad input.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import BadInput, read_png  # noqa: E402


def window_icons(text):
    """The icons of the property, as (width, height, [0xAARRGGBB, ...])."""
    _, _, values = text.partition("=")
    numbers = [int(v) for v in values.replace(",", " ").split()]
    icons = []
    while len(numbers) >= 2:
        w, h = numbers[0], numbers[1]
        pixels = numbers[2:2 + w * h]
        if w <= 0 or h <= 0 or len(pixels) != w * h:
            raise BadInput(f"a {w} x {h} icon with {len(pixels)} pixels")
        icons.append((w, h, pixels))
        numbers = numbers[2 + w * h:]
    return icons


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        icons = window_icons(sys.stdin.read())
        width, height, rows = read_png(argv[1])
    except (BadInput, ValueError, OSError) as e:
        print(e, file=sys.stderr)
        return 2
    if not icons:
        print("the window has no icon")
        return 1
    sizes = ", ".join(f"{w} x {h}" for w, h, _ in icons)
    print(f"the window's icons: {sizes}; {os.path.basename(argv[1])} {width} x {height}")
    for w, h, pixels in icons:
        if (w, h) != (width, height):
            continue
        wrong = [(i % w, i // w) for i, p in enumerate(pixels)
                 if p != (0xFF << 24 | rows[i // w][i % w][0] << 16 |
                          rows[i // w][i % w][1] << 8 | rows[i // w][i % w][2])]
        if wrong:
            print(f"{len(wrong)} of {w * h} pixels differ, the first at {wrong[0]}")
            return 1
        inked = sum(1 for p in pixels if p & 0xFFFFFF)
        print(f"every pixel matches ({inked} not black)")
        return 0
    print("no icon of the PNG's size")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
