#!/usr/bin/python3
"""The third-party notices: all of them for the sources, and each download's own.

make-notices.py [OUT]                  THIRD-PARTY-NOTICES.txt (or OUT) from the copyright files
                                       of Debian's packages
make-notices.py --for zip|deb ALL OUT  the notices of one download, cut from that file

The Windows programs carry MinGW-w64's runtime, winpthreads, libgcc and libstdc++ inside them
(they are linked statically); the Linux programs of the Debian package use the shared libraries
below. Each section is the Debian copyright file of the package that holds the library,
unchanged. Run the first form on Debian 12 with the packages of ./run deps installed when a
library is added or Debian's texts change; the result is kept with the sources, and the release
(tools/package.sh, cmake/package.cmake) cuts each download's file from it, so that the zip does
not carry the notices of libraries only the Debian package uses, nor the other way round.
"""
import pathlib
import re
import sys
import textwrap

RULE = "=" * 78

# Title, Debian package, and what the programs do with the library: all of them, and those of
# each download (None: that download does not have it).
SECTIONS = [
    ("MinGW-w64 runtime (mingw-w64-crt) and winpthreads", "mingw-w64-common",
     {"all": "linked statically into lingqiao.exe and lingqiao-run.exe",
      "zip": "linked statically into lingqiao.exe and lingqiao-run.exe",
      "deb": None}),
    ("GCC runtime libraries: libgcc and libstdc++ (GPL 3 with the GCC Runtime Library Exception 3.1)",
     "libstdc++6",
     {"all": "linked statically into lingqiao.exe and lingqiao-run.exe; used as shared libraries "
             "(libstdc++.so.6, libgcc_s.so.1) by the programs of the Debian package",
      "zip": "linked statically into lingqiao.exe and lingqiao-run.exe",
      "deb": "used as shared libraries (libstdc++.so.6, libgcc_s.so.1) by the programs of this package"}),
    ("GNU C Library (glibc)", "libc6",
     {"all": "used as shared libraries by the programs of the Debian package",
      "zip": None,
      "deb": "used as shared libraries by the programs of this package"}),
    ("PCRE2 (libpcre2-8)", "libpcre2-8-0",
     {"all": "used as a shared library by lingqiao-run of the Debian package",
      "zip": None,
      "deb": "used as a shared library by lingqiao-run"}),
    ("libpng (libpng16)", "libpng16-16",
     {"all": "used as a shared library by lingqiao-sim of the Debian package",
      "zip": None,
      "deb": "used as a shared library by lingqiao-sim"}),
    ("zlib", "zlib1g",
     {"all": "used as a shared library by lingqiao-sim of the Debian package",
      "zip": None,
      "deb": "used as a shared library by lingqiao-sim"}),
    ("FreeType", "libfreetype6",
     {"all": "used as a shared library by lingqiao-sim of the Debian package",
      "zip": None,
      "deb": "used as a shared library by lingqiao-sim"}),
]

# The first sentences: where lingqiao's own licence is, and which programs use the libraries.
OPENING = {
    "all": "lingqiao itself is under the MIT License (LICENSE). Its programs contain or use the "
           "libraries below;",
    "zip": "lingqiao itself is under the MIT License (LICENSE.txt). Its programs lingqiao.exe and "
           "lingqiao-run.exe contain the libraries below;",
    "deb": "lingqiao itself is under the MIT License (above). The programs of this package use the "
           "libraries below;",
}


def header(download):
    text = (OPENING[download] + " their notices follow, each as the Debian package that provides the "
            "library states it (/usr/share/doc/<package>/copyright on Debian 12). The texts of the GNU "
            "licences they refer to are at https://www.gnu.org/licenses/ and, on Debian, in "
            "/usr/share/common-licenses/.")
    return "Third-party notices for 墨茴灵桥 (lingqiao)\n\n" + textwrap.fill(text, 89) + "\n"


def section(title, use, package, text):
    return f"\n{RULE}\n{title}\n{use}\n(Debian package {package})\n{RULE}\n\n{text.rstrip()}\n"


def write_all(out):
    parts = [header("all")]
    for title, package, uses in SECTIONS:
        text = pathlib.Path(f"/usr/share/doc/{package}/copyright").read_text(encoding="utf-8")
        parts.append(section(title, uses["all"], package, text))
    out.write_text("".join(parts), encoding="utf-8")


def texts_by_package(all_notices):
    """Each section's copyright text in the file of all notices, by its Debian package."""
    pattern = re.compile(rf"\n{RULE}\n[^\n]*\n[^\n]*\n\(Debian package ([^)]+)\)\n{RULE}\n\n")
    heads = list(pattern.finditer(all_notices))
    texts = {}
    for i, head in enumerate(heads):
        end = heads[i + 1].start() if i + 1 < len(heads) else len(all_notices)
        texts[head.group(1)] = all_notices[head.end():end]
    return texts


def write_download(download, all_path, out):
    texts = texts_by_package(all_path.read_text(encoding="utf-8"))
    parts = [header(download)]
    for title, package, uses in SECTIONS:
        if uses[download] is None:
            continue
        if package not in texts:
            sys.exit(f"{all_path}: no section of the Debian package {package}")
        parts.append(section(title, uses[download], package, texts[package]))
    out.write_text("".join(parts), encoding="utf-8")


def main():
    args = sys.argv[1:]
    if args[:1] == ["--for"]:
        if len(args) != 4 or args[1] not in ("zip", "deb"):
            sys.exit("usage: make-notices.py --for zip|deb ALL OUT")
        write_download(args[1], pathlib.Path(args[2]), pathlib.Path(args[3]))
    else:
        write_all(pathlib.Path(args[0] if args else "THIRD-PARTY-NOTICES.txt"))


if __name__ == "__main__":
    main()
