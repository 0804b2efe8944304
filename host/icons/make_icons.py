#!/usr/bin/env python3
"""Draws the Tessaly icon: a "T" laid from five tiles on an indigo rounded square.

Writes tessaly-32.png, tessaly-128.png and tessaly-256.png beside this script (standard library
only). The PNGs are committed; run this again only to change the artwork.
"""
import pathlib
import struct
import zlib

SUPERSAMPLE = 4
TOP = (92, 75, 230)      # indigo, lighter at the top
BOTTOM = (47, 36, 140)
TILE = 0.2
GAP = 0.04
RADIUS = 0.035
LEFT = 0.16
ROW0 = 0.16
# (column, row, opacity): the top bar, then the stem under its middle tile.
TILES = [(0, 0, 0.78), (1, 0, 1.0), (2, 0, 0.78), (1, 1, 1.0), (1, 2, 0.9)]


def in_rounded_rect(x, y, x0, y0, x1, y1, r):
    dx = max(x0 + r - x, 0.0, x - (x1 - r))
    dy = max(y0 + r - y, 0.0, y - (y1 - r))
    return dx * dx + dy * dy <= r * r


def tile_rect(column, row):
    x0 = LEFT + column * (TILE + GAP)
    y0 = ROW0 + row * (TILE + GAP)
    return x0, y0, x0 + TILE, y0 + TILE


def pixel(size, px, py):
    """Premultiplied RGBA of one pixel, averaged over SUPERSAMPLE² samples."""
    acc = [0.0, 0.0, 0.0, 0.0]
    rects = [(tile_rect(c, r), a) for c, r, a in TILES]
    for sy in range(SUPERSAMPLE):
        for sx in range(SUPERSAMPLE):
            x = (px + (sx + 0.5) / SUPERSAMPLE) / size
            y = (py + (sy + 0.5) / SUPERSAMPLE) / size
            if not in_rounded_rect(x, y, 0.04, 0.04, 0.96, 0.96, 0.2):
                continue
            t = (y - 0.04) / 0.92
            colour = [TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3)]
            for rect, alpha in rects:
                if in_rounded_rect(x, y, *rect, RADIUS):
                    colour = [c + (255 - c) * alpha for c in colour]
                    break
            for i in range(3):
                acc[i] += colour[i]
            acc[3] += 255
    n = SUPERSAMPLE * SUPERSAMPLE
    alpha = acc[3] / n
    if alpha == 0:
        return (0, 0, 0, 0)
    # Un-premultiply: the colour sums cover only the samples inside the shape.
    inside = acc[3] / 255
    return tuple(round(acc[i] / inside) for i in range(3)) + (round(alpha),)


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    here = pathlib.Path(__file__).resolve().parent
    for size in (32, 128, 256):
        rows = [[pixel(size, x, y) for x in range(size)] for y in range(size)]
        (here / f"tessaly-{size}.png").write_bytes(png(size, rows))


if __name__ == "__main__":
    main()
