#!/usr/bin/python3
"""The Debian package's changelog.gz: one entry for the version being packaged.

debian-changelog.py --package NAME --version V --maintainer "NAME <ADDRESS>" --output FILE.gz

The package is native (built from this project's own sources), so its changelog is the
project's: the entry points at the project's own history. Its date is SOURCE_DATE_EPOCH (the
last commit's time, set by tools/package.sh), and the compressed file carries no name and no
time, so that two builds give the same bytes.
"""
import argparse
import gzip
import os
import time

ENTRY = """{package} ({version}) unstable; urgency=medium

  * Release {version} of lingqiao (墨茴灵桥): lingqiao-run, lingqiao-console and
    lingqiao-sim. What changed is in the project's own history.

 -- {maintainer}  {date}
"""


def main():
    parser = argparse.ArgumentParser()
    for option in ("--package", "--version", "--maintainer", "--output"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH") or time.time())
    # RFC 2822 in English whatever the locale: the day and month names are spelled out here.
    t = time.gmtime(epoch)
    days = ("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun")
    months = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")
    date = f"{days[t.tm_wday]}, {t.tm_mday:02d} {months[t.tm_mon - 1]} {t.tm_year} {t.tm_hour:02d}:{t.tm_min:02d}:{t.tm_sec:02d} +0000"
    text = ENTRY.format(package=args.package, version=args.version, maintainer=args.maintainer, date=date)
    with open(args.output, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, compresslevel=9, mtime=0) as z:
            z.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
