#!/usr/bin/env python3
"""vorrel-check (natively, or vorrel-check.exe under Wine) on inputs made to push its bounds: the
hostile inputs of tests/report/hostile simulated with vorrel's bounds, the large ones that
tests/report/make_hostile.py writes (thousands of tables and pictures, deep groups, millions of
markers), a marker name that holds
terminal commands, folders and special files given as inputs, data files of millions of lines
summed up, a picture too big to embed, and writers' quirks in great number. A generous time guard only catches a bound that is lost."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_fixtures as fixtures  # noqa: E402

HOSTILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "report", "hostile")
sys.path.insert(0, os.path.dirname(HOSTILE))
import make_hostile  # noqa: E402
guard_seconds = 120  # set from --guard
CRLF = b"\r\n"
TEMPLATE = rb"{\rtf1 {\rtlch\f0 \fs20 #K#}\par}"
check = fixtures.check


def run(checker, folder, arguments):
    """Exit code, stdout and stderr of one run, which must end inside the guard."""
    with tempfile.TemporaryFile() as out_file, tempfile.TemporaryFile() as err_file:
        try:
            result = subprocess.run(checker.launch([checker.program] + arguments), cwd=folder,
                                    stdin=subprocess.DEVNULL, stdout=out_file, stderr=err_file,
                                    timeout=guard_seconds)
        except subprocess.TimeoutExpired:
            raise fixtures.Failure(f"{arguments}: still running after {guard_seconds} s")
        out_file.seek(0)
        err_file.seek(0)
        out, err = out_file.read(), err_file.read()
    return result.returncode, out.replace(b"\r\n", b"\n") if checker.wine else out, err


def run_json(checker, folder, arguments):
    code, out, err = run(checker, folder, ["--json"] + arguments)
    check(code in (0, 1) and err == b"", f"{arguments}: exit code {code}, {err!r}")
    return json.loads(out.decode("ascii"))


def hostile(checker, work):
    """Each table line makes one pass; the doubling value is given up at the cap, and said so."""
    for case in sorted(os.listdir(HOSTILE)):
        folder = os.path.join(work, case)
        shutil.copytree(os.path.join(HOSTILE, case), folder)
        result = run_json(checker, folder, ["template.rtf", "data.txt"])
        lines = result["run"]["lines"]
        for line in lines:
            if line["table"] is not None:
                check(line["table"]["passes"] == 1, f"{case}: line {line['line']} made {line['table']['passes']} passes")
        if case.startswith("fields-double-"):
            given_up = [line["line"] for line in lines if any(not fill["done"] for fill in line["fills"])]
            # 29 doublings fit in 2^31-1 bytes; the Windows build may run out of memory sooner.
            check(given_up and given_up == list(range(given_up[0], len(lines) + 1)) and given_up[0] <= 30,
                  f"given up: {given_up[:3]}..{given_up[-3:]}")
            check(all(any(r["problem"] and "given up" in r["text"] for r in line["remarks"])
                      for line in lines if line["line"] in given_up), f"{case}: a line given up says nothing of it")
        shutil.rmtree(folder)


def made_hostile(checker, work):
    """The large inputs of make_hostile.py: every table and every picture found and filled once,
    deep groups followed to the split marker at their bottom, millions of markers all listed."""
    for case in make_hostile.CASES:
        folder = os.path.join(work, case)
        make_hostile.make(folder, case)
        count = make_hostile.CASES[case][1]
        if case.startswith("tables-") or case.startswith("pictures-"):
            result = run_json(checker, folder, ["template.rtf", "data.txt"])
            kind = "tables" if case.startswith("tables-") else "pictures"
            check(len(result[kind]) == count, f"{case}: {len(result[kind])} {kind}")
            # The first 1,000 lines are listed, the rest only counted.
            lines, left = result["run"]["lines"], result["run"]["not_listed"]
            done = [line["table"]["passes"] == 1 if line["table"] else len(line["picture"]["offsets"]) == 1
                    for line in lines]
            check(all(done) and len(lines) + left["entries"] == count, f"{case}: {done.count(False)} listed lines failed")
            problems = [r["text"] for line in lines for r in line["remarks"] if r["problem"]]
            check(left["problems"] == 0 and (kind == "pictures" or not problems), f"{case}: {problems[:3]}, {left}")
        elif case.startswith("deep-groups-"):
            result = run_json(checker, folder, ["template.rtf", "data.txt"])
            split = result["split_markers"]
            check(len(split) == 1 and split[0]["text"] == "#AB#", f"{case}: split markers {split}")
        else:
            code, out, err = run(checker, folder, ["template.rtf"])
            heading = b"Split markers (%d)" % count if case.startswith("split-") else b"Markers (%d)" % count
            check(code in (0, 1) and err == b"" and heading in out, f"{case}: exit code {code}, {err!r}")
        shutil.rmtree(folder)


def control_bytes(checker, work):
    """Control bytes of a marker name are shown escaped in the text, kept as \\u00XX in JSON."""
    folder = os.path.join(work, "control-bytes")
    os.makedirs(folder)
    name = b"A\x1b]0;pwned\x07\x1b[2J"
    with open(os.path.join(folder, "template.rtf"), "wb") as f:
        f.write(rb"{\rtf1 {\rtlch\f0 \fs20 #" + name + rb"#}\par}")
    with open(os.path.join(folder, "data.txt"), "wb") as f:
        f.write(name + b":x" + CRLF + b"B\x1b[2J:y")
    code, out, err = run(checker, folder, ["template.rtf", "data.txt"])
    check(code == 1 and err == b"", f"exit code {code}, {err!r}")
    check(not any(b < 0x20 and b != 0x0A for b in out) and b"\x7f" not in out, "a control byte reached the output")
    check(b"filled #A<1B>]0;pwned<07><1B>[2J# once" in out, "the filled marker is not shown escaped")
    result = run_json(checker, folder, ["template.rtf", "data.txt"])
    fill = result["run"]["lines"][0]["fills"][0]
    check(fill["marker"].encode("latin-1") == b"#" + name + b"#", f"the JSON marker is {fill['marker']!r}")


def special_files(checker, work):
    """A folder, a device or a pipe is no template or data file: exit code 2, saying why."""
    folder = os.path.join(work, "special")
    os.makedirs(os.path.join(folder, "folder"))
    with open(os.path.join(folder, "template.rtf"), "wb") as f:
        f.write(TEMPLATE)
    cases = [(["folder"], b"is a folder"), (["template.rtf", "folder"], b"is a folder")]
    if not checker.wine:
        os.mkfifo(os.path.join(folder, "pipe"))
        cases += [(["/dev/null"], b"not a regular file"), (["pipe"], b"not a regular file"),
                  (["template.rtf", "pipe"], b"not a regular file")]
    for arguments, why in cases:
        code, out, err = run(checker, folder, arguments)
        check(code == 2 and out == b"" and why in err, f"{arguments}: exit code {code}, {out!r}, {err!r}")


def long_data(checker, work):
    """Millions of lines are summed up: lines that do the same are one entry, and after the
    first 1,000 entries the rest are only counted."""
    folder = os.path.join(work, "long-data")
    os.makedirs(folder)
    with open(os.path.join(folder, "template.rtf"), "wb") as f:
        f.write(TEMPLATE)
    with open(os.path.join(folder, "same.txt"), "wb") as f:
        f.write(CRLF.join([b"K:v"] * 2000000))
    with open(os.path.join(folder, "distinct.txt"), "wb") as f:
        f.write(CRLF.join(b"K%d:v" % i for i in range(3000)))
    code, out, err = run(checker, folder, ["template.rtf", "same.txt"])
    check(code == 1 and len(out) < 4096, f"2,000,000 like lines: exit code {code}, {len(out)} bytes printed")
    check(b"lines 2 to 2000000, each  field" in out and out.endswith(b"1 problem needs attention.\n"), out.decode())
    result = run_json(checker, folder, ["template.rtf", "distinct.txt"])
    run_check = result["run"]
    check(len(run_check["lines"]) == 1000 and run_check["lines"][-1]["last"] == 1000, "not 1,000 entries listed")
    check(run_check["not_listed"] == {"first": 1001, "lines": 2000, "entries": 2000, "problems": 2000},
          f"not listed: {run_check['not_listed']}")
    check(result["problems"] == 1000 + 2000 + 1, f"{result['problems']} problems")


def big_picture(checker, work):
    """A picture whose two copies would pass 2^31-1 bytes is not embedded, as vorrel leaves it."""
    folder = os.path.join(work, "big-picture")
    os.makedirs(folder)
    with open(os.path.join(folder, "template.rtf"), "wb") as f:
        f.write(rb"{\rtf1 {\rtlch\f0 \fs20 #PICTUREp#}\par {\rtlch\f0 \fs20 #PICTUREp#}\par}")
    with open(os.path.join(folder, "data.txt"), "wb") as f:
        f.write(b"PICTURE:p:big.png")
    with open(os.path.join(folder, "big.png"), "wb") as f:
        f.truncate(600 * 1024 * 1024)  # sparse: it takes no room on the disk
    result = run_json(checker, folder, ["template.rtf", "data.txt"])
    line = result["run"]["lines"][0]
    check(line["picture"]["bytes"] == 600 * 1024 * 1024 and line["picture"]["offsets"] == [], str(line["picture"]))
    check(any(r["problem"] and "not embedded" in r["text"] for r in line["remarks"]), str(line["remarks"]))
    check(len(result["run"]["unfilled"]) == 2, "the markers are not listed as unfilled")


def writer_quirks(checker, work):
    """List groups nested in one another, and field instructions, are each read once: the one
    list group is left as it is, and said so."""
    folder = os.path.join(work, "writer-quirks")
    os.makedirs(folder)
    count = 300000
    with open(os.path.join(folder, "template.rtf"), "wb") as f:
        f.write(rb"{\rtf1 " + rb"{\listtext #A# " * count + rb"}" * count + rb"{\*\fldinst %23 " * count +
                rb"}" * count + b"}")
    code, out, err = run(checker, folder, ["--fix", "--json", "template.rtf", "fixed.rtf"])
    check(code == 1 and err == b"", f"exit code {code}, {err!r}")
    result = json.loads(out.decode("ascii"))
    check(len(result["left"]) == 1 and result["changes"] == [] and result["problems"] == 1,
          f"{result['left']}, {len(result['changes'])} changes, {result['problems']} problems")


def main():
    global guard_seconds
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--work", required=True, help="a folder for the cases, emptied first")
    parser.add_argument("--wine")
    parser.add_argument("--guard", type=int, default=guard_seconds, help="seconds a run may take")
    options = parser.parse_args()
    guard_seconds = options.guard
    options.holder, options.version = None, ""
    checker = fixtures.Checker(options)
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    cases = [("hostile inputs", hostile), ("large hostile inputs", made_hostile), ("control bytes", control_bytes),
             ("folders and special files", special_files), ("long data files", long_data),
             ("a picture too big to embed", big_picture), ("writer quirks", writer_quirks)]
    failures = fixtures.run_cases([(name, lambda case=case: case(checker, work)) for name, case in cases],
                                  (fixtures.Failure, json.JSONDecodeError))
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
