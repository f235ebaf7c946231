#!/usr/bin/env python3
"""Hostile inputs too large to keep in tests/report/hostile/: each is written by this script into
a folder of its own (template.rtf, data.txt and what the data names), the same bytes every time.
Tables and pictures by the thousand, each its own stretch of a long template, test that every
one costs its own stretch; deep groups under formatting words and millions of markers, whole
or split, test that vorrel-check's memory stays a small multiple of the template.

usage: make_hostile.py FOLDER [CASE ...]   (all cases when none is named)"""

import os
import sys

CRLF = b"\r\n"
PNG = b"\x89PNG\r\n\x1a\n" + bytes(range(24))


def tables(count):
    """count tables one after another, each with its own name and one row, and a table line for
    each; the rows bring no markers. The report: each table's stretch becomes its filled row."""
    head = b"{\\rtf1\\ansi "
    table = b"{\\rtlch\\fcs1 \\af0 #TABLEt%d#}\\trowd\\cellx900 \\ltrrow {#V#}\\cell\\row{\\rtlch\\fcs1 \\af0 #t%dTABLE#}\\par "
    template = head + b"".join(table % (i, i) for i in range(count)) + b"}"
    data = CRLF.join(b"TABLE:t%d:1" % i + CRLF + b"V:%d" % i for i in range(count))
    row = b"\r\n{\\rtlch\\fcs1 \\ltrrow {%d}\\cell\\row"
    report = head + b"".join(row % i + b"\\par " for i in range(count)) + b"}" + b"}" * count
    return {"template.rtf": template, "data.txt": data}, report


def pictures(count):
    """count picture markers, each its own name, and a picture line for each, all the same file."""
    head = b"{\\rtf1\\ansi "
    template = head + b"".join(b"{\\f0 #PICTUREp%d#}\\par " % i for i in range(count)) + b"}"
    data = CRLF.join(b"PICTURE:p%d:p.png" % i for i in range(count))
    group = b"{\\*\\shppict{\\pict\\pngblip\r\n" + PNG.hex().upper().encode() + b"\r\n}}}"
    report = head + b"".join(b"{" + group + b"\\par " for _ in range(count)) + b"}"
    return {"template.rtf": template, "data.txt": data, "p.png": PNG}, report


def deep_groups(size):
    """Groups nested as deep as size allows under every formatting word, with a split marker at
    the bottom, so that the look is followed through every group."""
    head = b"{\\rtf1 {\\b\\i\\ul\\uld\\uldb\\ulw\\strike\\super\\sub\\caps\\scaps\\v\\outl\\shad\\f1\\fs22\\cf2\\cb3" \
           b"\\highlight4\\chcbpat5 "
    depth = size // 2
    template = head + b"{" * depth + b"#A{\\b0 B}#" + b"}" * depth + b"}}"
    return {"template.rtf": template, "data.txt": b"AB:x"}, None


def markers(count):
    """count field markers of one name."""
    return {"template.rtf": b"{\\rtf1 " + b"#M#" * count + b"}", "data.txt": b"N:x"}, None


def split_markers(count):
    """count markers each split by a formatting group."""
    return {"template.rtf": b"{\\rtf1 " + b"#S{\\b T}#" * count + b"}", "data.txt": b"ST:x"}, None


# The cases: name, maker and its argument. Each template is one to 20 MB.
CASES = {
    "tables-20000": (tables, 20000),
    "pictures-20000": (pictures, 20000),
    "deep-groups-4mb": (deep_groups, 4 * 1024 * 1024),
    "markers-5000000": (markers, 5000000),
    "split-markers-2000000": (split_markers, 2000000),
}


# Whether make() gives the report vorrel must write for the case.
REPORTS = {case: maker in (tables, pictures) for case, (maker, _) in CASES.items()}


def make(folder, case):
    """Writes case into folder; returns the report vorrel must write, None where the case is for
    vorrel-check's memory and the report is not compared."""
    maker, argument = CASES[case]
    files, report = maker(argument)
    os.makedirs(folder, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    return report


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):  # a folder, never an option such as --help
        sys.exit(__doc__)
    for case in sys.argv[2:] or CASES:
        make(os.path.join(sys.argv[1], case), case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
