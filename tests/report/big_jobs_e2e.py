#!/usr/bin/env python3
"""Big jobs through the built vorrel (natively, or vorrel.exe under Wine, where a 32-bit address
space once dropped them): a table of 120,000 long rows (a report of some 300 MB) and a picture of
320 MiB (a report of 640 MiB, more than a program without the 4 GB address space can hold in one
piece). Each report is compared, piece by piece as it is read, with the one these inputs must give."""

import argparse
import os
import random
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vorrel_e2e as e2e  # noqa: E402
from rtf_text import PICTURE_CLOSE, PICTURE_OPEN, open_groups  # noqa: E402 (tests/support: vorrel_e2e's path)

CRLF = b"\r\n"
MIB = 1024 * 1024

TABLE_TEMPLATE = (rb"{\rtf1 {\rtlch\f0 \fs20 Parts}\par {\rtlch\f0 \fs20 #TABLERows#}\par \trowd \lastrow \ltrrow"
                  rb"\cellx2000{\rtlch\f0 #ROW1#\cell}{\rtlch\f0 #ROW2#\cell}{\rtlch\f0 #ROW3#\cell}\row "
                  rb"{\rtlch\f0 \fs20 #RowsTABLE#}\par}")
ROW = rb"{\rtlch\f0 \ltrrow\cellx2000{\rtlch\f0 %s\cell}{\rtlch\f0 %s\cell}{\rtlch\f0 %s\cell}\row "
ROWS = 120000
LONG = b"a long description of the part, " * 75


def row_values(i):
    return (b"Part %06d" % i, b"%d" % (i % 1000), b"pieces" + LONG)


def table_job(folder):
    with open(os.path.join(folder, "template.rtf"), "wb") as f:
        f.write(TABLE_TEMPLATE)
    with open(os.path.join(folder, "data.txt"), "wb") as f:
        f.write(b"TABLE:Rows:%d" % ROWS)
        for i in range(ROWS):
            a, b, c = row_values(i)
            f.write(CRLF + b"ROW:" + a + b"," + b + b',"' + c + b'"')

    def expected():
        yield rb"{\rtf1 {\rtlch\f0 \fs20 Parts}\par "
        for i in range(ROWS):
            yield CRLF + ROW % row_values(i)
        # Each row leaves the start marker's group open; the writer closes them at the end.
        yield rb"\par}" + b"}" * (ROWS * open_groups(ROW))
    return expected


def picture_job(folder):
    chunk = random.Random(12).randbytes(MIB)
    pieces = [chunk[i:] + chunk[:i] for i in range(320)]
    with open(os.path.join(folder, "logo.png"), "wb") as f:
        for piece in pieces:
            f.write(piece)
    with open(os.path.join(folder, "template.rtf"), "wb") as f:
        f.write(rb"{\rtf1 {\rtlch\f0 \fs20 #PICTURElogo#}\par}")
    with open(os.path.join(folder, "data.txt"), "wb") as f:
        f.write(b"PICTURE:logo:logo.png")

    def expected():
        yield rb"{\rtf1 {\rtlch\f0 " + PICTURE_OPEN
        for piece in pieces:
            yield piece.hex().upper().encode()
        yield PICTURE_CLOSE + rb"}\par}"
    return expected


def same_as(path, pieces):
    with open(path, "rb") as f:
        at = 0
        for piece in pieces():
            got = f.read(len(piece))
            if got != piece:
                raise e2e.Failure(f"the report differs from byte {at} on")
            at += len(piece)
        e2e.check(f.read(1) == b"", f"the report is longer than the {at} bytes expected")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--vorrel", required=True)
    parser.add_argument("--work", required=True, help="a folder for the jobs, emptied first")
    parser.add_argument("--wine", help="run vorrel.exe through this wrapper")
    options = parser.parse_args()
    options.holder = options.vorrel  # not used here
    v = e2e.Vorrel(options)
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)

    def fill(name, job):
        folder = os.path.join(work, name)
        os.makedirs(folder)
        try:
            expected = job(folder)
            v.run(folder, ["data.txt", "template.rtf", v.local("report.rtf")])
            e2e.check(os.path.exists(os.path.join(folder, "report.rtf")), "no report")
            same_as(os.path.join(folder, "report.rtf"), expected)
            return f"{os.path.getsize(os.path.join(folder, 'report.rtf')) / MIB:.0f} MiB"
        finally:
            shutil.rmtree(folder)

    failures = e2e.run_cases([(name, lambda name=name, job=job: fill(name, job))
                              for name, job in [("table", table_job), ("picture", picture_job)]])
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
