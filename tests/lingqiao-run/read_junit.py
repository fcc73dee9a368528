#!/usr/bin/env python3
"""Reads a JUnit report the way a CI server does (Python's own XML parser) and prints every
element on a line of its own: its tag, indented by depth; its attributes, sorted, each value as
a JSON string; and for an element without children its text, as a JSON string. Times are
shown as <s> when they are seconds with three decimals, timestamps as <t> when they are a
local date and time: the tests compare everything else exactly."""
import json
import re
import sys
import xml.etree.ElementTree as ET


def value(name, text):
    if name == "time" and re.fullmatch(r"\d+\.\d{3}", text):
        return "<s>"
    if name == "timestamp" and re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d", text):
        return "<t>"
    return json.dumps(text, ensure_ascii=False)


def show(element, depth):
    parts = ["  " * depth + element.tag]
    parts += [f"{k}={value(k, v)}" for k, v in sorted(element.attrib.items())]
    children = list(element)
    if not children:
        parts.append(json.dumps(element.text or "", ensure_ascii=False))
    print(" ".join(parts))
    for child in children:
        show(child, depth + 1)


show(ET.parse(sys.argv[1]).getroot(), 0)
