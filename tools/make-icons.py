#!/usr/bin/env python3
"""Draws the main window's icons and writes them as .ico files (32-bit colour with alpha).

    tools/make-icons.py [OUTPUT_DIR]      (default src/ui/win32/icons)

Four 24x24 button icons (save, new, open, run) and the 96x96 picture of the about window.
Each shape is a set of coverage functions sampled 4x4 times per pixel, so the edges are smooth
without any drawing library. The files are committed; run this only to change a picture.
"""
import math
import os
import struct
import sys

SAMPLES = 4


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            xa, ya = points[i]
            xb, yb = points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                result = not result
        return result
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def without(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def vertical_gradient(top, bottom, y0, y1):
    def colour(x, y):
        t = min(max((y - y0) / (y1 - y0), 0.0), 1.0)
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    return colour


def render(size, layers):
    """layers: (coverage, colour) pairs painted in order; colour is an RGB tuple or a function."""
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = None
                    for inside, paint in layers:
                        if inside(x, y):
                            colour = paint(x, y) if callable(paint) else paint
                    if colour is not None:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
            n = SAMPLES * SAMPLES
            if a:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def ico_bytes(pixels):
    size = len(pixels)
    xor = bytearray()
    for row in reversed(pixels):  # bottom-up, as a DIB
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    and_mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(and_mask)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


# The four buttons: a rounded tile in the button's colour with a white sign.
def tile(colour_top, colour_bottom):
    return (rounded_rect(1, 1, 23, 23, 5), vertical_gradient(colour_top, colour_bottom, 1, 23))


WHITE = (255, 255, 255)


def save_icon():
    blue = (37, 99, 235)
    disk = rounded_rect(5.5, 5.5, 18.5, 18.5, 1.5)
    shutter = rect(8.5, 5.5, 15.5, 10)
    slot = rect(12.5, 6.5, 14.5, 9)
    label = rect(8, 13, 16, 18.5)
    return [tile((79, 140, 255), blue), (disk, WHITE), (shutter, (37, 99, 235)), (slot, WHITE),
            (label, (200, 218, 255))]


def new_icon():
    green = (22, 150, 70)
    page = polygon([(6, 4.5), (14, 4.5), (18, 8.5), (18, 19.5), (6, 19.5)])
    fold = polygon([(14, 4.5), (18, 8.5), (14, 8.5)])
    plus_v = rect(11, 10, 13, 17.5)
    plus_h = rect(8.25, 12.75, 15.75, 14.75)
    return [tile((74, 200, 120), green), (page, WHITE), (fold, (190, 235, 205)),
            (plus_v, green), (plus_h, green)]


def open_icon():
    amber = (217, 119, 6)
    back = polygon([(4.5, 7), (9.5, 7), (11.5, 9), (19.5, 9), (19.5, 18), (4.5, 18)])
    front = polygon([(7, 11.5), (21, 11.5), (18.5, 18), (4.5, 18)])
    return [tile((251, 176, 59), amber), (back, (255, 236, 200)), (front, WHITE)]


def run_icon():
    red = (210, 36, 36)
    play = polygon([(9, 6), (18.5, 12), (9, 18)])
    return [tile((248, 96, 88), red), (play, WHITE)]


def about_icon():
    """The program's picture: an arch bridge over water under a moon, on an ink-blue tile."""
    ink = vertical_gradient((30, 58, 110), (14, 26, 56), 2, 94)
    background = rounded_rect(2, 2, 94, 94, 16)
    moon = without(circle(66, 28, 11), circle(71, 24, 10))
    water = both(background, rect(2, 70, 94, 94))
    water_colour = vertical_gradient((45, 110, 160), (20, 60, 110), 70, 94)
    arch = without(both(ring(48, 78, 34, 27), rect(0, 0, 96, 78)), rect(0, 0, 0, 0))
    deck = both(rect(10, 46, 86, 50), lambda x, y: True)
    posts = [rect(x, 50, x + 2, 56 + abs(48 - x) * 0.35) for x in (22, 34, 46, 58, 70)]
    ripples = [both(rect(x0, y, x0 + w, y + 1.5), background) for x0, y, w in
               ((14, 80, 16), (40, 84, 22), (66, 79, 14), (24, 89, 12), (58, 88, 18))]
    layers = [(background, ink), (moon, (250, 228, 160)), (water, water_colour)]
    layers += [(arch, (238, 226, 200)), (deck, (238, 226, 200))]
    layers += [(p, (238, 226, 200)) for p in posts]
    layers += [(r, (120, 180, 220)) for r in ripples]
    return layers


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'src', 'ui', 'win32', 'icons')
    os.makedirs(out, exist_ok=True)
    icons = {'save.ico': (24, save_icon()), 'new.ico': (24, new_icon()), 'open.ico': (24, open_icon()),
             'run.ico': (24, run_icon()), 'about.ico': (96, about_icon())}
    for name, (size, layers) in icons.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(ico_bytes(render(size, layers)))
        print(os.path.join(out, name))


if __name__ == '__main__':
    main()
