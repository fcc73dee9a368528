#!/usr/bin/python3
"""A manual page from a program's --help text, gzip-compressed as Debian keeps them.

help-to-man.py --name NAME --summary TEXT --version V --output FILE.1.gz -- PROGRAM ARGS...

The page holds the program's own help text unchanged (the help is the reference; the page
only makes it reachable through man). The compressed file carries no name and no time, so
that two builds give the same bytes.
"""
import argparse
import gzip
import os
import subprocess
import sys


def roff_escape(line):
    line = line.replace("\\", "\\e")
    # A line that starts with a dot or a quote would be read as a request.
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--name", required=True)
    parser.add_argument("--summary", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    env = dict(os.environ, LC_ALL="C.UTF-8")
    run = subprocess.run(args.command, capture_output=True, env=env, check=False)
    if run.returncode != 0:
        sys.exit(f"{args.command[0]} exited with {run.returncode}: {run.stderr.decode(errors='replace')}")
    help_text = run.stdout.decode("utf-8").replace("\r\n", "\n")

    page = [
        f'.TH {args.name.upper()} 1 "" "lingqiao {args.version}" "lingqiao"',
        ".SH NAME",
        f"{args.name} \\- {args.summary}",
        ".SH DESCRIPTION",
        ".nf",
    ]
    page += [roff_escape(line) for line in help_text.rstrip("\n").split("\n")]
    page += [".fi", ".SH SEE ALSO", "adb(1)", ""]
    data = "\n".join(page).encode("utf-8")
    with open(args.output, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, compresslevel=9, mtime=0) as z:
            z.write(data)


if __name__ == "__main__":
    main()
