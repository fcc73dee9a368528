#!/usr/bin/python3
"""The Windows release zip, byte for byte the same from the same inputs.

make-release-zip.py OUTPUT.zip WINDOWS_BIN GUIDE.html NOTICES.txt SOURCE_ROOT

Entries are sorted, carry the time of SOURCE_DATE_EPOCH and no owner or permission bits of
the build machine. A name that is not ASCII is UTF-8 and said so twice: the UTF-8 flag (read by
Windows' own unzip, 7-Zip, WinRAR) and Info-ZIP's Unicode path field 0x7075 (read by Info-ZIP's
unzip 6.0, Debian's included, which otherwise takes the bytes of a name made on a FAT system for
the OEM code page and shows 放置adb说明.txt as garbage). ASCII names read the same everywhere
and carry neither. Each entry says it was made on NTFS (Windows, no OEM translation of names
in Info-ZIP's unzip) by a writer of version 6.3, the version of the format that has the UTF-8
flag, and carries MS-DOS attributes only.

Texts a Windows user opens go in as UTF-8 with a byte-order mark and CR LF line ends; the
examples go in as they are (the scripts GBK with CR LF, their picture and APK as bytes).
"""
import os
import pathlib
import struct
import sys
import time
import zipfile
import zlib

UTF8_NAMES = 0x800
MADE_ON_NTFS = 11
MADE_BY_VERSION = 63  # 6.3


def unicode_path_field(name):
    """Info-ZIP's Unicode path extra field: version 1, the CRC-32 of the name as stored in the
    header (so that a renamed entry's stale field is ignored), then the name in UTF-8."""
    utf8 = name.encode("utf-8")
    return struct.pack("<HHBI", 0x7075, 5 + len(utf8), 1, zlib.crc32(utf8)) + utf8


def windows_text(path):
    text = pathlib.Path(path).read_text(encoding="utf-8").lstrip("\ufeff")
    return b"\xef\xbb\xbf" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def main():
    output, windows_bin, guide, notices, root = (pathlib.Path(a) for a in sys.argv[1:6])
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))

    entries = {
        "lingqiao.exe": (windows_bin / "lingqiao.exe").read_bytes(),
        "lingqiao-run.exe": (windows_bin / "lingqiao-run.exe").read_bytes(),
        "使用说明.html": guide.read_bytes(),
        "LICENSE.txt": windows_text(root / "LICENSE"),
        "THIRD-PARTY-NOTICES.txt": windows_text(notices),
        "Orvane/": None,
        "Orvane/放置adb说明.txt": windows_text(root / "docs" / "放置adb说明.txt"),
        "Wexil/": None,
    }
    for example in (root / "examples").iterdir():
        if example.suffix != ".py":
            entries["Wexil/" + example.name] = example.read_bytes()

    with zipfile.ZipFile(output, "w") as archive:
        for name in sorted(entries, key=lambda n: n.encode("utf-8")):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = MADE_ON_NTFS
            info.create_version = MADE_BY_VERSION
            if not name.isascii():
                info.flag_bits |= UTF8_NAMES
                info.extra = unicode_path_field(name)
            data = entries[name]
            if data is None:
                info.external_attr = 0x10  # a folder
                archive.writestr(info, b"")
            else:
                info.external_attr = 0x20  # an ordinary file
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, data, compresslevel=9)


if __name__ == "__main__":
    main()
