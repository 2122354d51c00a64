#!/usr/bin/env python3
"""Writes the window region of a 24-bit BMP as RGNDATA bytes (the layout ExtCreateRegion reads):
every pixel that is not pure white is inside. Rows with the same runs are merged into one band.

usage: make-region.py picture.bmp region.bin
"""
import struct
import sys


def read_bmp(path):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        raise SystemExit(f"{path}: {bits}-bit, want 24-bit")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        src = (abs(height) - 1 - y) if height > 0 else y  # bottom-up unless negative
        base = offset + src * stride
        rows.append([data[base + 3 * x:base + 3 * x + 3] != b"\xff\xff\xff" for x in range(width)])
    return width, abs(height), rows


def runs(row):
    out, x = [], 0
    while x < len(row):
        if row[x]:
            start = x
            while x < len(row) and row[x]:
                x += 1
            out.append((start, x))
        else:
            x += 1
    return out


def main():
    width, height, rows = read_bmp(sys.argv[1])
    rects = []
    y = 0
    while y < height:
        r = runs(rows[y])
        y2 = y + 1
        while y2 < height and runs(rows[y2]) == r:
            y2 += 1
        rects += [(left, y, right, y2) for left, right in r]
        y = y2
    left = min(r[0] for r in rects)
    top = min(r[1] for r in rects)
    right = max(r[2] for r in rects)
    bottom = max(r[3] for r in rects)
    header = struct.pack("<IIII4i", 32, 1, len(rects), 16 * len(rects), left, top, right, bottom)
    body = b"".join(struct.pack("<4i", *r) for r in rects)
    open(sys.argv[2], "wb").write(header + body)


if __name__ == "__main__":
    main()
