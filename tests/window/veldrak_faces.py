#!/usr/bin/env python3
"""Says which of the shooter's screenshots lack one of its three faces.

usage: veldrak_faces.py PNG ...

A face is a 9 x 9 image of about 37 pixels of its colour (red, green or
blue); the playfield holds nothing else of those colours but a few pixels of
the ship, while the ammunition bars below it are red. A picture shows a face
when its colour covers at least FACE_PIXELS pixels of the playfield above the
bars. Prints one line per picture that lacks a face and a count; exit status
1 when any does, 2 on bad input.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import BadInput, read_png  # noqa: E402

FACES = {"red": (170, 0, 0), "green": (0, 170, 0), "blue": (0, 0, 170)}
# The playfield's rows above the ammunition bars and the ships in reserve.
FIELD_ROWS = range(0, 178)
# A face drawn over stars keeps most of its 37 pixels; the ship has at most
# a handful of green and red ones.
FACE_PIXELS = 25


def missing_faces(path):
    width, height, pixels = read_png(path)
    if (width, height) != (320, 200):
        raise BadInput(f"{path} is {width}x{height}, not a 320x200 picture of the shooter")
    counts = dict.fromkeys(FACES, 0)
    colours = {rgb: name for name, rgb in FACES.items()}
    for y in FIELD_ROWS:
        for p in pixels[y]:
            name = colours.get(tuple(p))
            if name:
                counts[name] += 1
    return [name for name, n in counts.items() if n < FACE_PIXELS]


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    lacking = 0
    try:
        for path in argv[1:]:
            missing = missing_faces(path)
            if missing:
                lacking += 1
                print(f"{os.path.basename(path)}: no {' and no '.join(missing)} face")
    except (BadInput, OSError) as e:
        print(f"veldrak_faces.py: {e}", file=sys.stderr)
        return 2
    print(f"{lacking} of {len(argv) - 1} pictures lack a face")
    return 1 if lacking else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
