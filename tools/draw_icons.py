#!/usr/bin/env python3
"""Draws the program's tray and window icons into resources/ (run once; the .ico files are committed).

Kelvantoria_2.ico is the idle icon: a blue disc with a white play mark. Kelvantoria_3 ... _6 are the
running frames: the same disc with an orange quarter ring that turns a quarter per frame.
"""
import math
import os
import struct

SIZE = 32


def pixel(x, y, frame):
    cx = cy = (SIZE - 1) / 2.0
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r > 15.5:
        return (0, 0, 0, 0)
    colour = (40, 70, 170, 255)
    if frame is not None and 12.0 <= r <= 15.5:
        angle = (math.degrees(math.atan2(dy, dx)) + 360.0) % 360.0
        start = frame * 90.0
        if start <= angle < start + 90.0:
            colour = (255, 140, 0, 255)
    # play mark: a triangle pointing right
    if 10 <= x <= 22:
        half = (x - 10) * 0.55
        if abs(dy) <= 8 - half * 8 / 6.6 + 0.0 and abs(dy) <= (22 - x) * 0.7 + 0.5:
            colour = (255, 255, 255, 255)
    return colour


def ico(frame):
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up rows
        for x in range(SIZE):
            r, g, b, a = pixel(x, y, frame)
            rows.append(struct.pack('BBBB', b, g, r, a))
    xor = b''.join(rows)
    mask = b'\x00' * (SIZE * SIZE // 8)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 22)
    return directory + image


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
for number, frame in [(2, None), (3, 0), (4, 1), (5, 2), (6, 3)]:
    with open(os.path.join(here, 'Kelvantoria_%d.ico' % number), 'wb') as f:
        f.write(ico(frame))
