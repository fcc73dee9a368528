#!/usr/bin/env python3
"""Cuts the screens of the picture search's randomised comparison (image_match_test.cpp) out of
window screenshots and simulator pages, as RGB PNG files in this folder.

    tests/engine/screens/make_screens.py SIM_PAGES

The window screenshots are the guide's (docs/*.png). SIM_PAGES is a folder with lingqiao-sim's
pages as it shows them: home.png, settings.png and browser.png, each taken with
`adb exec-out screencap -p` after tapping the page's icon on the home screen (设置, 浏览器).
The comparison's screens are 512x256 (window pieces) or 256x512 (phone pages), so that the full
search's transforms stay small; three screenshots are kept whole."""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DOCS = os.path.join(HERE, "..", "..", "..", "docs")

# name: (source, left, top, width, height)
SCREENS = {
    "window-about": ("docs:main-about.png", 180, 240, 512, 256),
    "window-emulators": ("docs:main-emulators.png", 334, 40, 512, 256),
    "window-top": ("docs:main-run.png", 0, 0, 512, 256),
    "window-output": ("docs:main-run.png", 0, 416, 512, 256),
    "window-skin": ("docs:skin-after.png", 380, 40, 512, 256),
    "window-editor": ("docs:editor.png", 0, 0, 512, 256),
    "window-large-view": ("docs:main-large-view.png", 512, 0, 512, 256),
    "phone-home-left": ("sim:home.png", 0, 100, 256, 512),
    "phone-home-right": ("sim:home.png", 464, 100, 256, 512),
    "phone-settings": ("sim:settings.png", 0, 0, 256, 512),
    "phone-browser": ("sim:browser.png", 464, 0, 256, 512),
    # Whole, for the pictures that the coarse-to-fine search alone once placed wrong there.
    "window-full-about": ("docs:main-about.png", 0, 0, 846, 672),
    "window-full-run": ("docs:main-run.png", 0, 0, 846, 672),
    "window-full-large-view": ("docs:main-large-view.png", 0, 0, 1024, 768),
    "window-full-skin": ("docs:skin-after.png", 0, 0, 900, 720),
    "window-full-emulators": ("docs:main-emulators.png", 0, 0, 846, 672),
}


def read_png(path):
    """8-bit RGB, RGBA or palette PNG, not interlaced: (width, height, rows of RGB bytes)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 3, 6), path
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        if colour == 2:
            rows.append(bytes(line))
        elif colour == 6:
            rows.append(bytes(b for x in range(width) for b in line[4 * x:4 * x + 3]))
        else:
            rows.append(bytes(b for i in line for b in palette[3 * i:3 * i + 3]))
    return width, height, rows


def write_png(path, width, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def main():
    sim = sys.argv[1]
    for name, (source, left, top, width, height) in SCREENS.items():
        folder, file = source.split(":")
        w, h, rows = read_png(os.path.join(DOCS if folder == "docs" else sim, file))
        assert left + width <= w and top + height <= h, name
        cut = [row[3 * left:3 * (left + width)] for row in rows[top:top + height]]
        write_png(os.path.join(HERE, name + ".png"), width, cut)


if __name__ == "__main__":
    main()
