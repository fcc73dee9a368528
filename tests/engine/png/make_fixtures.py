#!/usr/bin/env python3
"""Writes the PNG decoder's test pictures into this folder: 13x7 pictures of every colour type
whose pixels follow the formulas that png_image_test.cpp checks, and broken files."""
import os
import struct
import zlib

W, H = 13, 7
HERE = os.path.dirname(os.path.abspath(__file__))


def rgb(x, y):
    return ((x * 37 + y * 11) & 255, (x * 5 + y * 53 + 7) & 255, ((x * 71) ^ (y * 29)) & 255)


def alpha(x, y):
    return (x * 23 + y * 61) & 255


def grey(x, y):
    return (x * 19 + y * 41 + 3) & 255


def index(x, y):
    return (x + 3 * y) % 16


PALETTE = [(i * 16, 255 - i * 16, (i * 7) & 255) for i in range(16)]
PALETTE_ALPHA = [(i * 17) & 255 for i in range(16)]


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def png(colour_type, depth, rows_of, extra=b'', interlaced=False, sub_filter=False):
    """rows_of(xs, y) gives the packed bytes of the pixels xs of row y."""
    raw = b''
    if interlaced:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    else:
        passes = [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, W, dx))
        if not xs:
            continue
        for y in range(y0, H, dy):
            line = rows_of(xs, y)
            if sub_filter and y % 2 == 1:
                step = max(1, {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type] * depth // 8)
                line = bytes((line[i] - (line[i - step] if i >= step else 0)) & 255 for i in range(len(line)))
                raw += b'\x01' + line
            else:
                raw += b'\x00' + line
    header = struct.pack('>IIBBBBB', W, H, depth, colour_type, 0, 0, 1 if interlaced else 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + extra + chunk(b'IDAT', zlib.compress(raw, 9)) +
            chunk(b'IEND', b''))


def packed(values, depth):
    if depth == 8:
        return bytes(values)
    per = 8 // depth
    out = bytearray()
    for i in range(0, len(values), per):
        byte = 0
        group = values[i:i + per]
        for j, v in enumerate(group):
            byte |= v << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


files = {
    'rgb8.png': png(2, 8, lambda xs, y: b''.join(bytes(rgb(x, y)) for x in xs), sub_filter=True),
    'rgba8.png': png(6, 8, lambda xs, y: b''.join(bytes(rgb(x, y) + (alpha(x, y),)) for x in xs)),
    'grey8.png': png(0, 8, lambda xs, y: bytes(grey(x, y) for x in xs)),
    'grey_alpha8.png': png(4, 8, lambda xs, y: b''.join(bytes((grey(x, y), alpha(x, y))) for x in xs)),
    'palette4.png': png(3, 4, lambda xs, y: packed([index(x, y) for x in xs], 4),
                        extra=chunk(b'PLTE', b''.join(bytes(c) for c in PALETTE)) +
                        chunk(b'tRNS', bytes(PALETTE_ALPHA))),
    'rgb16.png': png(2, 16, lambda xs, y: b''.join(struct.pack('>HHH', *(v * 257 for v in rgb(x, y))) for x in xs)),
    'rgb8_interlaced.png': png(2, 8, lambda xs, y: b''.join(bytes(rgb(x, y)) for x in xs), interlaced=True),
}
good = files['rgb8.png']
idat = good.index(b'IDAT')
files['truncated.png'] = good[:idat + 20]
bad_crc = bytearray(good)
bad_crc[idat + 6] ^= 0x55  # inside the compressed data; the chunk's CRC no longer fits
files['bad_crc.png'] = bytes(bad_crc)
files['not_png.png'] = b'just some text, not a picture\n'
# A BMP under a PNG name: a system decoder that sniffs the format would read it.
bmp_row = b''.join(bytes(reversed(rgb(x, 0))) for x in range(W)) + b'\x00' * ((4 - W * 3 % 4) % 4)
bmp_pixels = bmp_row * H
files['bmp_named.png'] = (b'BM' + struct.pack('<IHHI', 54 + len(bmp_pixels), 0, 0, 54) +
                          struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(bmp_pixels), 2835, 2835, 0, 0) +
                          bmp_pixels)
files['empty.png'] = b''
for name, data in files.items():
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)
