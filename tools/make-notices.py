#!/usr/bin/python3
"""Writes THIRD-PARTY-NOTICES.txt from the copyright files of Debian's packages.

The Windows programs carry MinGW-w64's runtime, winpthreads, libgcc and libstdc++ inside
them (they are linked statically); the Linux programs of the Debian package use the shared
libraries below. Each section is the Debian copyright file of the package that holds the
library, unchanged. Run it on Debian 12 with the packages of ./run deps installed when a
library is added or Debian's texts change; the result is kept with the sources.
"""
import pathlib
import sys

SECTIONS = [
    ("MinGW-w64 runtime (mingw-w64-crt) and winpthreads",
     "linked statically into lingqiao.exe and lingqiao-run.exe",
     "mingw-w64-common"),
    ("GCC runtime libraries: libgcc and libstdc++ (GPL 3 with the GCC Runtime Library Exception 3.1)",
     "linked statically into lingqiao.exe and lingqiao-run.exe; used as shared libraries "
     "(libstdc++.so.6, libgcc_s.so.1) by the programs of the Debian package",
     "libstdc++6"),
    ("GNU C Library (glibc)", "used as shared libraries by the programs of the Debian package", "libc6"),
    ("PCRE2 (libpcre2-8)", "used as a shared library by lingqiao-run of the Debian package", "libpcre2-8-0"),
    ("libpng (libpng16)", "used as a shared library by lingqiao-sim of the Debian package", "libpng16-16"),
    ("zlib", "used as a shared library by lingqiao-sim of the Debian package", "zlib1g"),
    ("FreeType", "used as a shared library by lingqiao-sim of the Debian package", "libfreetype6"),
]


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "THIRD-PARTY-NOTICES.txt")
    rule = "=" * 78
    parts = [
        "Third-party notices for 墨茴灵桥 (lingqiao)\n"
        "\n"
        "lingqiao itself is under the MIT License (LICENSE). Its programs contain or use the\n"
        "libraries below; their notices follow, each as the Debian package that provides the\n"
        "library states it (/usr/share/doc/<package>/copyright on Debian 12). The texts of the\n"
        "GNU licences they refer to are at https://www.gnu.org/licenses/ and, on Debian, in\n"
        "/usr/share/common-licenses/.\n"
    ]
    for title, use, package in SECTIONS:
        text = pathlib.Path(f"/usr/share/doc/{package}/copyright").read_text(encoding="utf-8")
        parts.append(f"\n{rule}\n{title}\n{use}\n(Debian package {package})\n{rule}\n\n{text.rstrip()}\n")
    out.write_text("".join(parts), encoding="utf-8")


if __name__ == "__main__":
    main()
