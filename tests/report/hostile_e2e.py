#!/usr/bin/env python3
"""Hostile inputs, each a small template and data file in tests/report/hostile/, run through the
built vorrel (natively, or vorrel.exe under Wine). Each once made a report of gigabytes or ran for
an hour; here each must end with its bounded report, well inside a generous time guard. So must
the large inputs that make_hostile.py writes and whose reports it knows (thousands of tables or
pictures). The guard only catches a bound that is lost: bench/run measures time and memory."""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_hostile  # noqa: E402
import vorrel_e2e as e2e  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hostile")
guard_seconds = 120  # set from --guard
CAP = 2**31 - 1


def doubled_markers(report, windows):
    """fields-double-40-times (and -1000-lines): "{\\rtf1 #A#}" and 40 (1,000) lines "A:#A##A#"
    double the markers each line until the next doubling would pass 2^31-1 bytes (29 doublings); every line after that
    fails at once. The Windows build may stop earlier, when its address space runs out."""
    markers = (os.path.getsize(report) - len(b"{\\rtf1 }")) // 3
    e2e.check(8 + 3 * markers == os.path.getsize(report), "not a doubling of the markers")
    e2e.check(markers & (markers - 1) == 0, f"{markers} markers is not a power of 2")
    e2e.check(8 + 6 * markers > CAP or windows, f"{markers} markers: the next doubling fits, yet it was not made")
    e2e.check(markers >= 2**25, f"only {markers} markers")
    with open(report, "rb") as f:
        e2e.check(f.read(10) == b"{\\rtf1 #A#", "the report does not begin with the markers")
        f.seek(-4, os.SEEK_END)
        e2e.check(f.read() == b"#A#}", "the report does not end with the markers")


CHECKS = {"fields-double-40-times": doubled_markers, "fields-double-1000-lines": doubled_markers}


def run_case(v, work, case):
    folder = os.path.join(work, case)
    if case in make_hostile.CASES:
        expected = make_hostile.make(folder, case)
    else:
        os.makedirs(folder)
        for name in ("data.txt", "template.rtf"):
            shutil.copy(os.path.join(HERE, case, name), folder)
        expected = None
    inputs = sorted(os.listdir(folder))
    start = time.monotonic()
    try:
        subprocess.run(v._launch([v.program, "data.txt", "template.rtf", v.local("report.rtf")]), cwd=folder,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=guard_seconds, check=True)
    except subprocess.TimeoutExpired:
        raise e2e.Failure(f"still running after {guard_seconds} s")
    seconds = time.monotonic() - start
    e2e.check(sorted(os.listdir(folder)) == sorted(inputs + ["report.rtf"]), f"the folder holds {sorted(os.listdir(folder))}")
    report = os.path.join(folder, "report.rtf")
    if expected is not None:
        with open(report, "rb") as f:
            e2e.check(f.read() == expected, "the report differs from the one make_hostile.py gives")
    elif case in CHECKS:
        CHECKS[case](report, v.windows)
    else:
        with open(report, "rb") as f, open(os.path.join(HERE, case, "report.rtf"), "rb") as g:
            e2e.check(f.read() == g.read(), "the report differs from the case's report.rtf")
    shutil.rmtree(folder)
    return seconds


def main():
    global guard_seconds
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--vorrel", required=True)
    parser.add_argument("--work", required=True, help="a folder for the case folders, emptied first")
    parser.add_argument("--wine", help="run vorrel.exe through this wrapper")
    parser.add_argument("--guard", type=int, default=guard_seconds, help="seconds a case may take")
    options = parser.parse_args()
    guard_seconds = options.guard
    options.holder = options.vorrel  # not used here
    v = e2e.Vorrel(options)
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    # Of the generated inputs, those with a known report; the others are for vorrel-check.
    cases = sorted(os.listdir(HERE)) + [case for case in make_hostile.CASES if make_hostile.REPORTS[case]]
    failures = e2e.run_cases([(case, lambda case=case: f"{run_case(v, work, case):.1f} s") for case in cases],
                             (e2e.Failure, subprocess.CalledProcessError))
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
