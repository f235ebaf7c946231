#!/usr/bin/env python3
"""Runs the built vorrel-check (natively, or vorrel-check.exe under Wine) on the fixture folders
and on the shipped example. Each fixture folder holds a template, perhaps a data file and
pictures, and the report expected for it (expected.txt, and expected.json where the JSON form is
pinned down); the exit code follows from the report's last line. --update rewrites the
expected files from what the checker prints now, for review before committing."""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Checker:
    def __init__(self, options):
        self.program = os.path.abspath(options.checker)
        self.wine = os.path.abspath(options.wine) if options.wine else None
        self.holder = os.path.abspath(options.holder) if options.holder else None
        self.version = options.version.encode("ascii")

    def launch(self, command):
        if not self.wine:
            return command
        return [self.wine] + command

    def run(self, folder, arguments):
        # Output goes to files, not pipes: a Wine server started by the run would hold a pipe
        # open, and reading it would wait until the server ends.
        with tempfile.TemporaryFile() as out_file, tempfile.TemporaryFile() as err_file:
            result = subprocess.run(self.launch([self.program] + arguments), cwd=folder, stdin=subprocess.DEVNULL,
                                    stdout=out_file, stderr=err_file)
            out_file.seek(0)
            err_file.seek(0)
            out, err = out_file.read(), err_file.read()
        # A Windows console program writes CR LF line ends.
        return result.returncode, out.replace(b"\r\n", b"\n") if self.wine else out, err


def expected_exit(report):
    return 0 if report.endswith(b"Nothing needs attention.\n") else 1


def problem_count(report):
    match = re.search(rb"(\d+) problems? needs? attention\.\n$", report)
    return int(match.group(1)) if match else 0


def check_fixture(checker, folder, update):
    arguments = ["template.rtf"] + (["data.txt"] if os.path.exists(os.path.join(folder, "data.txt")) else [])
    code, out, err = checker.run(folder, arguments)
    json_code, json_out, json_err = checker.run(folder, ["--json"] + arguments)
    if update:
        open(os.path.join(folder, "expected.txt"), "wb").write(out)
        if os.path.exists(os.path.join(folder, "expected.json")):
            open(os.path.join(folder, "expected.json"), "wb").write(json_out)
        return
    expected = open(os.path.join(folder, "expected.txt"), "rb").read()
    check(out == expected, "report differs from expected.txt:\n" + out.decode("latin-1"))
    check(code == expected_exit(expected), f"exit code {code}")
    check(err == b"" and json_err == b"", f"printed on stderr: {err + json_err!r}")

    check(json_code == code, f"--json exit code {json_code}, without it {code}")
    result = json.loads(json_out.decode("ascii"))
    check(result["attention"] == (code == 1), "attention does not match the exit code")
    check(result["problems"] == problem_count(out), "problem counts differ between the two forms")
    pinned = os.path.join(folder, "expected.json")
    if os.path.exists(pinned):
        check(json_out == open(pinned, "rb").read(), "JSON differs from expected.json:\n" + json_out.decode("ascii"))


def check_example(checker, source):
    """The shipped example, run from the project folder as its data file says."""
    names = ["examples/template.rtf", "examples/data.txt"]
    code, out, err = checker.run(source, names)
    check(code == 0 and out.endswith(b"Nothing needs attention.\n"), "the example needs attention:\n" + out.decode("latin-1"))
    check(b"problem: " not in out and err == b"", "the example reports a problem")
    result = json.loads(checker.run(source, ["--json"] + names)[1].decode("ascii"))
    check(not result["attention"] and result["problems"] == 0, "the example's JSON needs attention")
    check([line["kind"] for line in result["run"]["lines"] if line["applied"]].count("table") == 1, "table line not run")


def check_usage(checker, folder):
    """Bad usage and unreadable files: exit code 2, a message on stderr, nothing on stdout."""
    cases = [
        ([], b"give a template"),
        (["--bogus", "template.rtf"], b"unknown option"),
        (["template.rtf", "data.txt", "more.txt"], b"give a template"),
        (["missing.rtf"], b"there is no such file"),
        (["template.rtf", "missing.txt"], b"there is no such file"),
    ]
    for arguments, message in cases:
        code, out, err = checker.run(folder, arguments)
        check(code == 2 and out == b"", f"{arguments}: exit code {code}, printed {out!r}")
        check(err.startswith(b"vorrel-check: ") and message in err, f"{arguments}: message {err!r}")
    if checker.holder:
        # Another program holds the template open, shared with nobody.
        holder = subprocess.Popen(checker.launch([checker.holder, "hold", "template.rtf"]), cwd=folder,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            check(holder.stdout.readline().strip() == b"held", "the holder could not hold the template")
            code, out, err = checker.run(folder, ["template.rtf"])
            check(code == 2 and out == b"" and b"held open by another program" in err, f"held template: {err!r}")
        finally:
            holder.stdin.close()
            holder.wait()
    code, out, err = checker.run(folder, ["--help"])
    check(code == 0 and out.startswith(b"usage: vorrel-check") and b"--json" in out and b"--version" in out, "--help")
    code, out, err = checker.run(folder, ["--version"])
    check(code == 0 and out == b"vorrel-check " + checker.version + b"\n" and err == b"", f"--version: {out!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--checker", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True, help="the version vorrel-check --version must print")
    parser.add_argument("--wine")
    parser.add_argument("--holder", help="a program that holds a file open: file_holder hold FILE")
    parser.add_argument("--update", action="store_true")
    options = parser.parse_args()
    checker = Checker(options)
    failures = 0
    cases = [(name, lambda folder=os.path.join(options.fixtures, name): check_fixture(checker, folder, options.update))
             for name in sorted(os.listdir(options.fixtures))]
    if not options.update:
        cases += [("example", lambda: check_example(checker, options.source)),
                  ("usage", lambda: check_usage(checker, os.path.join(options.fixtures, "split-marker")))]
    for name, case in cases:
        try:
            case()
            print(f"ok   {name}")
        except Failure as failure:
            failures += 1
            print(f"FAIL {name}: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
