#!/usr/bin/env python3
"""Draws the web app's icons (a swarm of swimmers on a track) and writes them as PNG files.

    python3 web/tools/make_icons.py      # writes web/icons/*.png

Only the standard library: shapes are rasterised with 4x4 supersampling and written with zlib.
"""
import math
import os
import struct
import zlib

BACKGROUND_TOP = (28, 74, 128)
BACKGROUND_BOTTOM = (14, 32, 58)
TRACK = (236, 229, 208)
SWIMMER = (64, 150, 255)
SWIMMER_RIM = (232, 244, 255)
LEADER = (255, 211, 77)


def swarm():
    """Circles (x, y, r, colour) in a unit square: a golden-angle disc of swimmers."""
    circles = []
    for i in range(19):
        angle = i * 2.39996
        radius = 0.075 * math.sqrt(i)
        x = 0.5 + radius * math.cos(angle)
        y = 0.56 + radius * math.sin(angle) * 0.8
        circles.append((x, y, 0.052, LEADER if i == 0 else SWIMMER))
    return circles[::-1]  # the leader last, on top


def colour_at(u, v, circles, full_bleed):
    # Rounded square unless the icon is maskable (the platform cuts its own shape).
    if not full_bleed:
        corner = 0.18
        dx = max(abs(u - 0.5) - (0.5 - corner), 0.0)
        dy = max(abs(v - 0.5) - (0.5 - corner), 0.0)
        if dx * dx + dy * dy > corner * corner:
            return None
    t = v
    colour = tuple(BACKGROUND_TOP[k] + (BACKGROUND_BOTTOM[k] - BACKGROUND_TOP[k]) * t for k in range(3))
    # The track: a trapezoid narrowing towards the top.
    half_width = 0.12 + 0.3 * v
    if v > 0.25 and abs(u - 0.5) < half_width:
        colour = TRACK
    for (x, y, r, c) in circles:
        d = math.hypot(u - x, v - y)
        if d < r:
            colour = c
        elif d < r * 1.28 and colour == TRACK:
            colour = SWIMMER_RIM
    return colour


def render(size, full_bleed):
    circles = swarm()
    if full_bleed:  # keep the motif inside the maskable safe zone (the central 80%)
        circles = [(0.5 + (x - 0.5) * 0.8, 0.5 + (y - 0.5) * 0.8, r * 0.8, c) for (x, y, r, c) in circles]
    samples = 4
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    u = (px + (sx + 0.5) / samples) / size
                    v = (py + (sy + 0.5) / samples) / size
                    c = colour_at(u, v, circles, full_bleed)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1.0
            n = samples * samples
            alpha = acc[3] / n
            if acc[3] > 0:
                row += bytes(round(acc[k] / acc[3]) for k in range(3))
            else:
                row += b"\0\0\0"
            row.append(round(alpha * 255))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    height = len(rows)
    width = len(rows[0]) // 4

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "icons")
    os.makedirs(out, exist_ok=True)
    for name, size, full_bleed in [("icon-192.png", 192, False), ("icon-512.png", 512, False),
                                   ("icon-maskable-512.png", 512, True),
                                   ("apple-touch-icon.png", 180, True)]:
        write_png(os.path.join(out, name), render(size, full_bleed))
        print("wrote", name)


if __name__ == "__main__":
    main()
