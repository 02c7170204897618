#!/usr/bin/env python3
"""Checks pixels of a screenshot: png_pixels.py FILE WIDTHxHEIGHT X,Y=RRGGBB or X,Y!=RRGGBB ...

Reads 8-bit RGB or RGBA PNGs without any library beyond the standard one; exits 1 on the
first mismatch, printing what it found."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit(f'{path}: not a PNG')
    position, idat, width, height, channels = 8, b'', 0, 0, 3
    while position < len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour_type = struct.unpack('>IIBB', body[:10])
            if depth != 8 or colour_type not in (2, 6):
                raise SystemExit(f'{path}: unsupported PNG format')
            channels = 3 if colour_type == 2 else 4
        elif kind == b'IDAT':
            idat += body
        position += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        offset = y * (stride + 1)
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                best = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))
                line[x] = (line[x] + best[2]) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def main():
    path, size = sys.argv[1], sys.argv[2]
    width, height, channels, rows = read_png(path)
    if f'{width}x{height}' != size:
        print(f'{path}: size {width}x{height}, expected {size}')
        return 1
    for check in sys.argv[3:]:
        negated = '!=' in check
        where, colour = check.split('!=' if negated else '=')
        x, y = (int(v) for v in where.split(','))
        found = rows[y][x * channels:x * channels + 3].hex().upper()
        if (found == colour.upper()) == negated:
            expected = ('not ' if negated else '') + colour.upper()
            print(f'{path}: pixel {x},{y} is {found}, expected {expected}')
            return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
