#!/usr/bin/python3
"""The Windows release zip, byte for byte the same from the same inputs.

make-release-zip.py OUTPUT.zip WINDOWS_BIN GUIDE.html SOURCE_ROOT

Entries are sorted, carry the time of SOURCE_DATE_EPOCH and no owner or permission bits of
the build machine, and names that are not ASCII are UTF-8 with the UTF-8 flag set (Windows'
own unzip then shows 放置adb说明.txt as it is named; zipfile leaves the flag off ASCII names,
which read the same in every encoding). Texts a Windows user opens go in as UTF-8 with a
byte-order mark and CR LF line ends; the example scripts go in as they are (GBK, CR LF).
"""
import os
import pathlib
import sys
import time
import zipfile

UTF8_NAMES = 0x800


def windows_text(path):
    text = pathlib.Path(path).read_text(encoding="utf-8").lstrip("\ufeff")
    return b"\xef\xbb\xbf" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def main():
    output, windows_bin, guide, root = (pathlib.Path(a) for a in sys.argv[1:5])
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))

    entries = {
        "lingqiao.exe": (windows_bin / "lingqiao.exe").read_bytes(),
        "lingqiao-run.exe": (windows_bin / "lingqiao-run.exe").read_bytes(),
        "使用说明.html": guide.read_bytes(),
        "LICENSE.txt": windows_text(root / "LICENSE"),
        "THIRD-PARTY-NOTICES.txt": windows_text(root / "THIRD-PARTY-NOTICES.txt"),
        "Orvane/": None,
        "Orvane/放置adb说明.txt": windows_text(root / "docs" / "放置adb说明.txt"),
        "Wexil/": None,
    }
    for script in (root / "examples").glob("*.Wexil"):
        entries["Wexil/" + script.name] = script.read_bytes()

    with zipfile.ZipFile(output, "w") as archive:
        for name in sorted(entries, key=lambda n: n.encode("utf-8")):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 0  # MS-DOS attributes only
            info.flag_bits |= UTF8_NAMES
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
