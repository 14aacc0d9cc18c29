#!/usr/bin/env python3
"""Measures a screenshot of the window (an 8-bit RGBA PNG, as the screenshot tool writes it).

  screen_measure.py contrast SHOT X Y W H
      The contrast between the commonest colour of the box (the ground) and the colour in it that
      stands out most from the ground (the text), as the web's accessibility guidelines measure it.
  screen_measure.py ground SHOT X Y W H [X Y W H]...
      The commonest colour of each box, as "R G B", a line each (the picture is read once).
  screen_measure.py caption SHOT X Y W H [BORDER]
      For a button's box: where its caption's pixels lie, as "left right" margins in pixels from the
      box's inner edge (BORDER pixels of border each side: 1 unless given; 2 on a screen of twice
      the pixels). A caption cut off by its button touches an
      edge of the button's contents: a margin of 6 (the padding) or less on that side.
  screen_measure.py black SHOT X Y W H
      The share of the box's pixels that are pure black, from 0 to 1: a window the program has not
      painted yet shows the X server's black where the skin should be.
  screen_measure.py glyphs SHOT X Y W H
      The text in the box cut into glyphs (a line at a time, between columns without ink), as
      "GLYPHS SHAPES INK": how many glyphs, how many different shapes among them, and how many
      pixels of ink they hold. A font without a text's characters draws the same hollow box for
      each of them: many glyphs, few shapes, little ink.
"""
import struct
import sys
import zlib
from collections import Counter


def load(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG: " + path)
    at, idat = 8, b""
    width = height = 0
    while at < len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace != 0:
                sys.exit("only 8-bit RGBA pictures without interlace are read")
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def pixel(rows, x, y):
    r = rows[y]
    return r[x * 4], r[x * 4 + 1], r[x * 4 + 2]


def luminance(c):
    def channel(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2])


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def box(rows, x, y, w, h):
    return [(px, py, pixel(rows, px, py)) for py in range(y, y + h) for px in range(x, x + w)]


def widest_edge(rows, x, y, w):
    line = [pixel(rows, px, y) for px in range(x, x + w)]
    plateau = [False] * len(line)
    start = 0
    for i in range(1, len(line) + 1):
        if i == len(line) or line[i] != line[start]:
            if i - start >= 3:
                for j in range(start, i):
                    plateau[j] = True
            start = i
    widest, run, seen = 0, 0, False
    for flat in plateau:
        if flat:
            if seen:
                widest = max(widest, run)
            seen, run = True, 0
        else:
            run += 1
    return widest


def glyphs(pixels, ground):
    """The glyphs of a box's text: the ink (pixels that stand out from the ground as text does)
    split into lines by rows without ink, and each line into glyphs by columns without ink; each
    glyph is the set of its ink's places relative to its own corner."""
    ink = {(px, py) for px, py, c in pixels if contrast(c, ground) >= 2.0}
    found = []
    rows = sorted({py for _, py in ink})
    lines, start = [], None
    for i, py in enumerate(rows):
        if start is None:
            start = py
        if i + 1 == len(rows) or rows[i + 1] != py + 1:
            lines.append((start, py))
            start = None
    for top, bottom in lines:
        columns = sorted({px for px, py in ink if top <= py <= bottom})
        left = None
        for i, px in enumerate(columns):
            if left is None:
                left = px
            if i + 1 == len(columns) or columns[i + 1] != px + 1:
                found.append(frozenset((qx - left, qy - top) for qx, qy in ink
                                       if left <= qx <= px and top <= qy <= bottom))
                left = None
    return found


def main():
    what, shot = sys.argv[1], sys.argv[2]
    _, _, rows = load(shot)
    if what == "edge":
        x, y, w = (int(v) for v in sys.argv[3:6])
        print(widest_edge(rows, x, y, w))
        return
    if what == "colour":
        x, y = (int(v) for v in sys.argv[3:5])
        print(*pixel(rows, x, y))
        return
    if what == "ground":
        boxes = [int(v) for v in sys.argv[3:]]
        for at in range(0, len(boxes) - 3, 4):
            pixels = box(rows, *boxes[at:at + 4])
            print("%d %d %d" % Counter(c for _, _, c in pixels).most_common(1)[0][0])
        return
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    pixels = box(rows, x, y, w, h)
    ground = Counter(c for _, _, c in pixels).most_common(1)[0][0]
    if what == "contrast":
        text = max((c for _, _, c in pixels), key=lambda c: contrast(c, ground))
        print("%.2f" % contrast(text, ground))
    elif what == "caption":
        border = int(sys.argv[7]) if len(sys.argv) > 7 else 1
        inner = [(px, py, c) for px, py, c in pixels
                 if x + border <= px < x + w - border and y + border <= py < y + h - border]
        ground = Counter(c for _, _, c in inner).most_common(1)[0][0]
        ink = [px for px, _, c in inner if contrast(c, ground) >= 1.8]
        if not ink:
            sys.exit("no caption in the box")
        print(min(ink) - (x + border), (x + w - 1 - border) - max(ink))
    elif what == "glyphs":
        found = glyphs(pixels, ground)
        print(len(found), len(set(found)), sum(len(g) for g in found))
    elif what == "black":
        print("%.3f" % (sum(1 for _, _, c in pixels if c == (0, 0, 0)) / len(pixels)))
    else:
        sys.exit("unknown measure " + what)


main()
