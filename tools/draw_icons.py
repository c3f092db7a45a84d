#!/usr/bin/env python3
"""Draws the program's icons into resources/ (run once; the results are committed).

Kelvantoria_2.ico is the idle icon: a blue disc with a white play mark. Kelvantoria_3 ... _6 are the
running frames: the same disc with an orange quarter ring that turns a quarter per frame.

The idle icon is also the program's icon on the desktop: resources/icons/rendavoxil.svg, and PNG
renderings of the same shapes at the sizes icon themes use, in resources/icons/<size>/rendavoxil.png.
"""
import math
import os
import struct
import zlib

SIZE = 32
BLUE = (40, 70, 170, 255)
WHITE = (255, 255, 255, 255)
# The shapes on a 32 x 32 canvas: the disc, and the play mark as a triangle.
DISC_CENTRE, DISC_RADIUS = 16.0, 15.5
PLAY_MARK = ((10.5, 8.0), (22.5, 16.0), (10.5, 24.0))
PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def pixel(x, y, frame):
    cx = cy = (SIZE - 1) / 2.0
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r > 15.5:
        return (0, 0, 0, 0)
    colour = BLUE
    if frame is not None and 12.0 <= r <= 15.5:
        angle = (math.degrees(math.atan2(dy, dx)) + 360.0) % 360.0
        start = frame * 90.0
        if start <= angle < start + 90.0:
            colour = (255, 140, 0, 255)
    # play mark: a triangle pointing right
    if 10 <= x <= 22:
        half = (x - 10) * 0.55
        if abs(dy) <= 8 - half * 8 / 6.6 + 0.0 and abs(dy) <= (22 - x) * 0.7 + 0.5:
            colour = WHITE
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


def svg():
    points = ' '.join('%g,%g' % point for point in PLAY_MARK)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '  <circle cx="%g" cy="%g" r="%g" fill="#%02x%02x%02x"/>\n'
            '  <polygon points="%s" fill="#ffffff"/>\n'
            '</svg>\n') % ((SIZE, SIZE, SIZE, SIZE, DISC_CENTRE, DISC_CENTRE, DISC_RADIUS) + BLUE[:3] + (points,))


def in_play_mark(u, v):
    (ax, ay), (bx, by), (cx, cy) = PLAY_MARK
    sides = [(bx - ax) * (v - ay) - (by - ay) * (u - ax), (cx - bx) * (v - by) - (cy - by) * (u - bx),
             (ax - cx) * (v - cy) - (ay - cy) * (u - cx)]
    return all(s >= 0 for s in sides) or all(s <= 0 for s in sides)


def shape_colour(u, v):
    """The colour of the vector icon at a point of the 32 x 32 canvas, or None outside it."""
    if math.hypot(u - DISC_CENTRE, v - DISC_CENTRE) > DISC_RADIUS:
        return None
    return WHITE if in_play_mark(u, v) else BLUE


def png(size, samples=4):
    """The vector icon rendered at size x size, each pixel the average of samples x samples points."""
    scale = SIZE / size
    rows = []
    for y in range(size):
        row = bytearray(b'\x00')  # filter type: none
        for x in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    colour = shape_colour((x + (sx + 0.5) / samples) * scale, (y + (sy + 0.5) / samples) * scale)
                    if colour is not None:
                        for i in range(3):
                            total[i] += colour[i]
                        total[3] += 1
            covered = total[3]
            if covered:
                row += bytes(round(total[i] / covered) for i in range(3)) + bytes([round(255 * covered / samples ** 2)])
            else:
                row += b'\x00\x00\x00\x00'
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) +
            chunk(b'IEND', b''))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
for number, frame in [(2, None), (3, 0), (4, 1), (5, 2), (6, 3)]:
    write(os.path.join(here, 'Kelvantoria_%d.ico' % number), ico(frame))
write(os.path.join(here, 'icons', 'rendavoxil.svg'), svg().encode('ascii'))
for size in PNG_SIZES:
    write(os.path.join(here, 'icons', str(size), 'rendavoxil.png'), png(size))
