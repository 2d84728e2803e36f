#!/usr/bin/env python3
# Draws the HUD's own pictures into assets/textures with the standard library only: the win panel's
# star (white, tinted by its image) with a soft dark rim so it reads on any plate.
import math
import struct
import sys
import zlib
from pathlib import Path


def write_png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                     chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def star_distance(x, y, outer, inner):
    """Signed distance (negative inside) from (x, y) to a five-pointed star centred at 0, one point up."""
    pts = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        pts.append((r * math.cos(a), r * math.sin(a)))
    best = float("inf")
    inside = False
    for i in range(10):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % 10]
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
        if (ay > y) != (by > y) and x < ax + (y - ay) * dx / dy:
            inside = not inside
    return -best if inside else best


def star(size=128):
    out = bytearray(size * size * 4)
    outer, inner, rim = size * 0.47, size * 0.2, size * 0.05
    for py in range(size):
        for px in range(size):
            x, y = px + 0.5 - size / 2, size / 2 - (py + 0.5) + size * 0.03
            d = star_distance(x, y, outer - rim, inner - rim * 0.5)
            fill = max(0.0, min(1.0, 0.5 - d))          # the white body, anti-aliased
            edge = max(0.0, min(1.0, 0.5 - (d - rim)))  # body plus rim
            shade = 1.0 - 0.18 * max(0.0, min(1.0, (-y / outer + 0.3)))  # a little darker towards the bottom
            i = (py * size + px) * 4
            if edge <= 0:
                continue
            level = fill * shade + (1 - fill) * 0.25
            v = round(255 * level)
            out[i:i + 4] = bytes((v, v, v, round(255 * edge)))
    return size, size, out


def main():
    root = Path(__file__).resolve().parent.parent / "assets" / "textures"
    if len(sys.argv) > 1:
        root = Path(sys.argv[1])
    w, h, px = star()
    write_png(root / "star.png", w, h, px)


if __name__ == "__main__":
    main()
