#!/usr/bin/python3
"""The user guide as one HTML file: make-guide.py GUIDE.md OUTPUT.html

Converted with Debian's python3-markdown. The pictures the guide names (files beside it)
go into the page as data: addresses, so that the one file is all a user needs to open.
The page is UTF-8 with a byte-order mark and CR LF line ends, as Windows' own tools expect.
"""
import base64
import html
import pathlib
import re
import sys

import markdown

STYLE = """
body { font-family: "Microsoft YaHei", "SimSun", sans-serif; max-width: 56em; margin: 2em auto;
       padding: 0 1em; line-height: 1.6; color: #222; }
h1, h2 { border-bottom: 1px solid #ccc; padding-bottom: .2em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #bbb; padding: .3em .6em; vertical-align: top; }
th { background: #f0f0f0; }
code, pre { font-family: Consolas, "Courier New", monospace; background: #f6f6f6; }
pre { padding: .6em; overflow-x: auto; }
img { max-width: 100%; border: 1px solid #ddd; }
"""


def embed_pictures(body, folder):
    def data_uri(match):
        name = html.unescape(match.group(2))
        picture = folder / name
        if "/" in name or "\\" in name or not picture.is_file():
            sys.exit(f"the guide names a picture that is not beside it: {name}")
        kind = {"png": "image/png", "jpg": "image/jpeg", "gif": "image/gif"}[picture.suffix[1:].lower()]
        encoded = base64.b64encode(picture.read_bytes()).decode("ascii")
        return f'{match.group(1)}"data:{kind};base64,{encoded}"'
    return re.sub(r'(<img[^>]*?\bsrc=)"([^"]+)"', data_uri, body)


def main():
    source = pathlib.Path(sys.argv[1])
    output = pathlib.Path(sys.argv[2])
    text = source.read_text(encoding="utf-8")
    title = text.splitlines()[0].lstrip("# ").strip()
    body = markdown.markdown(text, extensions=["extra", "sane_lists"], output_format="html")
    body = embed_pictures(body, source.parent)
    page = (
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
        f"{body}\n</body>\n</html>\n"
    )
    output.write_bytes(b"\xef\xbb\xbf" + page.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8"))


if __name__ == "__main__":
    main()
