#!/usr/bin/env python3
"""Checks a capture of the window (an xwd file) showing a mode 7 scene against
the scene's own scale-1 screenshot (a PNG of 320 x 200):

- the picture is 4:3 within a pixel, centred in the window with black bars,
  as large as fits;
- every picture column is equally wide and every picture row equally tall,
  within one window pixel: measured as the run lengths between the colour
  changes along rows and columns of a checkerboard of single pixels, whose
  edges may blur over one window pixel at most;
- at the centre of every picture pixel the window shows that pixel's colour,
  so every colour of the palette the scene uses is right.

usage: xwd_check.py CAPTURE.xwd SCENE.png X0 Y0 X1 Y1
  X0 Y0 X1 Y1: the checkerboard's corners in picture pixels (inclusive); it
  must alternate two colours pixel by pixel and be at least 8 pixels each way.

Prints the figures measured; exit status 1 on a fault, 2 on bad input.
"""
import struct
import sys
import zlib

PICTURE_W, PICTURE_H = 320, 200
# Channels of a 24-bit visual come through exactly; a little slack all the same.
COLOUR_SLACK = 3
# A channel above this is not part of the black bars.
BAR_LEVEL = 0x20
# Checkerboard rows and columns measured, spread over it.
LINES_MEASURED = 5


class Fault(Exception):
    pass


class BadInput(Exception):
    pass


def read_xwd(path):
    """The window's pixels as (width, height, pixel(x, y) -> (r, g, b))."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        raise BadInput(f"{path}: too short for an xwd file")
    fields = struct.unpack(">25I", data[:100])
    (header_size, version, pixmap_format, _depth, width, height, _xoffset, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask,
     _bits_rgb, _entries, ncolors) = fields[:20]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise BadInput(f"{path}: not a 24/32-bit ZPixmap xwd file (version {version}, "
                       f"format {pixmap_format}, {bits_per_pixel} bits a pixel)")
    start = header_size + 12 * ncolors
    if len(data) < start + bytes_per_line * height:
        raise BadInput(f"{path}: the image data is cut short")
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def shift_of(mask):
        return (mask & -mask).bit_length() - 1

    masks = [(m, shift_of(m)) for m in (red_mask, green_mask, blue_mask)]

    def pixel(x, y):
        at = start + y * bytes_per_line + x * step
        value = int.from_bytes(data[at:at + step], order)
        return tuple((value & m) >> s for m, s in masks)

    return width, height, pixel


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """A palette PNG (1-8 bits) or an 8-bit RGB one, as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise BadInput(f"{path}: not a PNG file")
    at, idat, palette = 8, b"", []
    width = height = depth = colour_type = 0
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if interlace != 0:
                raise BadInput(f"{path}: interlaced")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if colour_type == 3:
        bits = depth
    elif colour_type == 2 and depth == 8:
        bits = 24
    else:
        raise BadInput(f"{path}: colour type {colour_type}, depth {depth} not read here")
    raw = zlib.decompress(idat)
    stride = (width * bits + 7) // 8
    bpp = max(1, bits // 8)
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            add = (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]
            line[i] = (line[i] + add) & 0xFF
        previous = line
        if colour_type == 2:
            rows.append([tuple(line[3 * x:3 * x + 3]) for x in range(width)])
        else:
            per_byte = 8 // bits
            row = []
            for x in range(width):
                byte = line[x // per_byte]
                index = (byte >> (8 - bits * (x % per_byte + 1))) & ((1 << bits) - 1)
                row.append(palette[index])
            rows.append(row)
    return width, height, rows


def close(a, b):
    return all(abs(p - q) <= COLOUR_SLACK for p, q in zip(a, b))


def bright(c):
    return max(c) > BAR_LEVEL


def picture_bounds(win_w, win_h, pixel):
    """The picture's rectangle (left, top, width, height): the scene's frame
    lies on its outermost pixels, everything around it is black."""
    mid_y, mid_x = win_h // 2, win_w // 2
    xs = [x for x in range(win_w) if bright(pixel(x, mid_y))]
    ys = [y for y in range(win_h) if bright(pixel(mid_x, y))]
    if not xs or not ys:
        raise Fault("the window shows no picture")
    left, top = xs[0], ys[0]
    return left, top, xs[-1] - left + 1, ys[-1] - top + 1


def edges_along(samples, colour_a, colour_b, what):
    """Where the colour changes along a line of window pixels that crosses the
    checkerboard: the edges' positions (the middle of any blur) and the most
    blurred pixels any edge has."""
    runs = []  # [label, first, last] of pixels that show one of the two colours
    for i, c in enumerate(samples):
        label = "a" if close(c, colour_a) else "b" if close(c, colour_b) else None
        if label is None:
            continue
        if runs and runs[-1][0] == label and runs[-1][2] == i - 1:
            runs[-1][2] = i
        else:
            runs.append([label, i, i])
    edges, blur = [], 0
    for before, after in zip(runs, runs[1:]):
        if before[0] == after[0]:
            raise Fault(f"{what}: one colour on both sides of pixels {before[2] + 1}-"
                        f"{after[1] - 1} of other colours")
        gap = after[1] - before[2] - 1
        blur = max(blur, gap)
        edges.append((before[2] + 1 + after[1]) / 2)
    return edges, blur


def measure_runs(samples, colour_a, colour_b, expected_edges, size, what):
    edges, blur = edges_along(samples, colour_a, colour_b, what)
    if len(edges) != expected_edges:
        raise Fault(f"{what}: {len(edges)} colour changes across the checkerboard, "
                    f"not {expected_edges}")
    runs = [b - a for a, b in zip(edges, edges[1:])]
    if blur > 1:
        raise Fault(f"{what}: an edge blurs over {blur} window pixels")
    if max(runs) - min(runs) > 1 or max(abs(r - size) for r in runs) > 1:
        raise Fault(f"{what}: picture pixels {min(runs)} to {max(runs)} window pixels, "
                    f"not all within one of {size:.3f}")
    return runs, blur


def check(capture, scene, x0, y0, x1, y1):
    win_w, win_h, pixel = read_xwd(capture)
    scene_w, scene_h, rows = read_png(scene)
    if (scene_w, scene_h) != (PICTURE_W, PICTURE_H):
        raise BadInput(f"{scene}: {scene_w} x {scene_h}, not a mode 7 screen")
    if not (0 <= x0 and x0 + 8 <= x1 < PICTURE_W and 0 <= y0 and y0 + 8 <= y1 < PICTURE_H):
        raise BadInput("the checkerboard's corners are out of the picture or too close")
    colour_a, colour_b = rows[y0][x0], rows[y0][x0 + 1]
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if rows[y][x] != (colour_a if (x + y - x0 - y0) % 2 == 0 else colour_b):
                raise BadInput(f"{scene}: no checkerboard of two colours at {x},{y}")

    left, top, w, h = picture_bounds(win_w, win_h, pixel)
    right, bottom = win_w - left - w, win_h - top - h
    pixel_w, pixel_h = w / PICTURE_W, h / PICTURE_H
    print(f"window {win_w} x {win_h}: picture {w} x {h} at {left},{top} "
          f"(bars {left}/{right} left/right, {top}/{bottom} top/bottom), "
          f"picture pixel {pixel_w:.3f} x {pixel_h:.3f} window pixels, "
          f"{pixel_h / pixel_w:.3f} times as tall as wide")
    if min(abs(w - h * 4 / 3), abs(h - w * 3 / 4)) > 1:
        raise Fault(f"the picture is {w} x {h}, not 4:3 within a pixel")
    if abs(left - right) > 1 or abs(top - bottom) > 1:
        raise Fault("the picture is not centred in the window")
    if w < win_w - 4 and h < win_h - 3:
        raise Fault("the picture is smaller than the window lets it be")

    # Rows of the checkerboard, then its columns, in window pixels.
    x_from = left + int((x0 + 0.5) * pixel_w)
    x_to = left + int((x1 + 0.5) * pixel_w)
    y_from = top + int((y0 + 0.5) * pixel_h)
    y_to = top + int((y1 + 0.5) * pixel_h)
    widths, heights, blur = [], [], 0
    for n in range(LINES_MEASURED):
        row = y0 + (y1 - y0) * n // (LINES_MEASURED - 1)
        y = top + int((row + 0.5) * pixel_h)
        runs, b = measure_runs([pixel(x, y) for x in range(x_from, x_to + 1)], colour_a, colour_b,
                               x1 - x0, pixel_w, f"picture row {row}")
        widths += runs
        blur = max(blur, b)
        column = x0 + (x1 - x0) * n // (LINES_MEASURED - 1)
        x = left + int((column + 0.5) * pixel_w)
        runs, b = measure_runs([pixel(x, y) for y in range(y_from, y_to + 1)], colour_a, colour_b,
                               y1 - y0, pixel_h, f"picture column {column}")
        heights += runs
        blur = max(blur, b)
    print(f"  picture pixels {min(widths)}-{max(widths)} wide (mean "
          f"{sum(widths) / len(widths):.3f}) and {min(heights)}-{max(heights)} tall (mean "
          f"{sum(heights) / len(heights):.3f}) over {LINES_MEASURED} rows and columns; "
          f"edges blur over at most {blur} window pixel(s)")

    # The colour at the centre of every picture pixel.
    wrong, colours = [], {}
    for y in range(PICTURE_H):
        wy = top + int((y + 0.5) * pixel_h)
        for x in range(PICTURE_W):
            expected = rows[y][x]
            shown = pixel(left + int((x + 0.5) * pixel_w), wy)
            colours.setdefault(expected, shown)
            if not close(shown, expected):
                wrong.append((x, y, expected, shown))
    print(f"  {len(colours)} palette colours in the scene, "
          f"{PICTURE_W * PICTURE_H - len(wrong)} of {PICTURE_W * PICTURE_H} pixel centres right")
    if wrong:
        x, y, expected, shown = wrong[0]
        raise Fault(f"{len(wrong)} picture pixels show the wrong colour; the first at {x},{y}: "
                    f"#{bytes(shown).hex()} for #{bytes(expected).hex()}")


def main(argv):
    if len(argv) != 7:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        corners = [int(v) for v in argv[3:7]]
        check(argv[1], argv[2], *corners)
    except (BadInput, ValueError, OSError) as e:
        print(f"xwd_check: {e}", file=sys.stderr)
        return 2
    except Fault as e:
        print(f"FAULT: {e}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
