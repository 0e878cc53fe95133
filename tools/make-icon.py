#!/usr/bin/env python3
"""Draws the program icon (48, 32, 24 and 16 px, 32-bit with alpha) and writes it as an .ico.

Usage: make-icon.py OUT.ico. The picture: a dark grey rounded square with a cyan pulse line,
the colours of the log boxes. Only the standard library is needed.
"""
import struct
import sys

BACK = (96, 96, 96)
LINE = (0, 255, 255)
EDGE = (40, 40, 40)
# The pulse as points in a 0..1 square (x right, y down).
PULSE = [(0.08, 0.58), (0.32, 0.58), (0.42, 0.30), (0.54, 0.82), (0.64, 0.46), (0.72, 0.58),
         (0.92, 0.58)]


def inside_rounded(x, y, size, radius):
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    qx, qy = ax + t * dx, ay + t * dy
    return ((px - qx) ** 2 + (py - qy) ** 2) ** 0.5


def pixel(x, y, size):
    """Colour and alpha of one pixel, sampled 4x4 for smooth edges."""
    radius = size * 0.18
    width = max(1.2, size / 14)
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(4):
        for sx in range(4):
            fx, fy = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            if not inside_rounded(fx, fy, size, radius):
                continue
            colour = BACK
            if not inside_rounded(fx, fy, size, radius) or min(fx, fy, size - fx, size - fy) < 1:
                colour = EDGE
            points = [(px * size, py * size) for px, py in PULSE]
            if any(distance_to_segment(fx, fy, *a, *b) <= width / 2
                   for a, b in zip(points, points[1:])):
                colour = LINE
            for i in range(3):
                total[i] += colour[i]
            total[3] += 1
    if total[3] == 0:
        return (0, 0, 0, 0)
    return tuple(int(total[i] / total[3]) for i in range(3)) + (int(255 * total[3] / 16),)


def image(size):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):  # bottom-up
        row = b''
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            row += bytes((b, g, r, a))
        rows.append(row)
    mask_row = ((size + 31) // 32) * 4
    mask = b'\0' * (mask_row * size)  # alpha decides; the AND mask shows everything
    return header + b''.join(rows) + mask


def main():
    sizes = [48, 32, 24, 16]
    images = [image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
