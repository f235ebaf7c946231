#!/usr/bin/env python3
"""Runs the built vorrel-check (natively, or vorrel-check.exe under Wine) on the fixture folders,
on the repair fixtures and on the shipped example.

The wording of the text report and of the remarks is for people and may change; what is pinned
is the JSON (documented and stable) with the remarks' sentences left out, and for each problem
(or each change --fix makes) its cause: causes.txt holds one phrase per problem, in the order of
the JSON, that its sentence must hold (a split marker counts as "split #NAME#"). The text report
must agree with the JSON: the same sentences, the same problem count and exit code.

fixtures/NAME/ holds a template, perhaps a data file and pictures, expected.json and causes.txt.
fixes/NAME/ holds a template, the fixed.rtf that --fix must write for it, expected.json (the
--fix --json output) and causes.txt (one phrase per change, then per thing left as it stands).
--update rewrites the expected files from what the checker prints now, for review before
committing; causes.txt is written by hand.
"""

import argparse
import json
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import Failure, check, run_cases  # noqa: E402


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


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def without_wording(value):
    """The JSON with the sentences of remarks, changes and things left out."""
    if isinstance(value, dict):
        out = {}
        for key, item in value.items():
            if key in ("remarks", "changes", "left") and isinstance(item, list):
                item = [{k: v for k, v in entry.items() if k != "text"} for entry in item]
            out[key] = without_wording(item)
        return out
    if isinstance(value, list):
        return [without_wording(item) for item in value]
    return value


def problems(result):
    """Every problem of a check result, as the sentence that says it, in JSON order."""
    found = [remark["text"] for remark in result["remarks"] if remark["problem"]]
    found += ["split " + marker["text"] for marker in result["split_markers"]]
    for part in result["tables"] + result["pictures"]:
        found += [remark["text"] for remark in part["remarks"] if remark["problem"]]
    if result["run"]:
        found += [remark["text"] for remark in result["run"]["remarks"] if remark["problem"]]
        for line in result["run"]["lines"]:
            found += [remark["text"] for remark in line["remarks"] if remark["problem"]]
    return found


def all_remarks(result):
    texts = [remark["text"] for remark in result["remarks"]]
    for part in result["tables"] + result["pictures"]:
        texts += [remark["text"] for remark in part["remarks"]]
    if result["run"]:
        texts += [remark["text"] for remark in result["run"]["remarks"]]
        for line in result["run"]["lines"]:
            texts += [remark["text"] for remark in line["remarks"]]
    return texts


def check_causes(folder, sentences):
    causes = read(os.path.join(folder, "causes.txt")).decode("latin-1").splitlines()
    listing = "\n  ".join(sentences) or "(none)"
    check(len(causes) == len(sentences), "%d causes for %d problems:\n  %s" % (len(causes), len(sentences), listing))
    for cause, sentence in zip(causes, sentences):
        check(cause in sentence, "cause %r is not in %r" % (cause, sentence))


def verdict(out):
    """The count that the text report's last line gives: 0 for "Nothing needs attention."."""
    if out.endswith(b"Nothing needs attention.\n"):
        return 0
    match = re.search(rb"\n(\d+) problems? needs? attention\.\n$", out)
    check(match, "the report does not end with its verdict")
    return int(match.group(1))


def code_page(template):
    """The template's code page, as the \\ansicpg of its header names it (1252 without one): the
    header ends where the first group in the document opens."""
    text = read(template)
    first_group = text.find(b"{", text.find(b"{") + 1) if b"{" in text else -1
    match = re.search(rb"\\ansicpg(\d+)", text if first_group < 0 else text[:first_group])
    return "cp" + (match.group(1).decode() if match else "1252")


def as_text(sentence, page):
    """A JSON sentence (template bytes as U+0000 to U+00FF) as the text report shows it: bytes from
    128 up as their characters in the code page, in UTF-8, or as <hex> where it has none."""
    def shown(c):
        if ord(c) < 0x80:
            return c
        try:
            return bytes([ord(c)]).decode(page)
        except (UnicodeDecodeError, LookupError):
            return "<%02X>" % ord(c)
    return "".join(shown(c) for c in sentence)


def check_text_agrees(out, result, code, page):
    """The text report holds every sentence of the JSON and says what its exit code says."""
    text = out.decode("utf-8")
    for sentence in all_remarks(result):
        check(as_text(sentence, page) in text, "the text report lacks %r" % as_text(sentence, page))
    check(verdict(out) == result["problems"], "problem counts differ between the two forms")
    check(code == (1 if result["attention"] else 0), "exit code %d, attention %s" % (code, result["attention"]))


def check_pinned(folder, result, update):
    pinned = os.path.join(folder, "expected.json")
    if update:
        write(pinned, (json.dumps(without_wording(result), indent=2) + "\n").encode())
        return
    check(without_wording(result) == json.loads(read(pinned)), "JSON differs from expected.json:\n" +
          json.dumps(result, indent=2))


def check_fixture(checker, folder, update):
    arguments = ["template.rtf"] + (["data.txt"] if os.path.exists(os.path.join(folder, "data.txt")) else [])
    code, out, err = checker.run(folder, arguments)
    json_code, json_out, json_err = checker.run(folder, ["--json"] + arguments)
    check(err == b"" and json_err == b"", f"printed on stderr: {err + json_err!r}")
    check(json_code == code, f"--json exit code {json_code}, without it {code}")
    result = json.loads(json_out.decode("ascii"))
    check_pinned(folder, result, update)
    if update:
        return
    check_text_agrees(out, result, code, code_page(os.path.join(folder, "template.rtf")))
    check_causes(folder, problems(result))


def check_fix(checker, folder, update):
    """--fix writes the pinned bytes, says what it changed, and leaves its own output alone."""
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(folder, "template.rtf"), work)
        code, out, err = checker.run(work, ["--fix", "template.rtf", "fixed.rtf"])
        json_code, json_out, _ = checker.run(work, ["--fix", "--json", "template.rtf", "fixed.rtf"])
        result = json.loads(json_out.decode("ascii"))
        fixed = read(os.path.join(work, "fixed.rtf"))
        if update:
            write(os.path.join(folder, "fixed.rtf"), fixed)
            check_pinned(folder, result, update)
            return
        check(err == b"" and json_code == code, f"exit codes {code} and {json_code}, stderr {err!r}")
        check(fixed == read(os.path.join(folder, "fixed.rtf")), "the fixed template differs from fixed.rtf")
        check_pinned(folder, result, update)
        check(code == (1 if result["attention"] else 0), f"exit code {code}, attention {result['attention']}")
        text, page = out.decode("utf-8"), code_page(os.path.join(folder, "template.rtf"))
        for note in result["changes"] + result["left"]:
            check(as_text(note["text"], page) in text, "the text report lacks %r" % as_text(note["text"], page))
        check_causes(folder, [note["text"] for note in result["changes"] + result["left"]] + problems(result["check"]))
        # The fixed template needs no further change.
        again_code, again, _ = checker.run(work, ["--fix", "fixed.rtf", "again.rtf"])
        check(read(os.path.join(work, "again.rtf")) == fixed and b"\nChanges: none\n" in again,
              "a second --fix changed the template")
        check(again_code == code, f"a second --fix exits with {again_code}")


def check_example(checker, source):
    """The shipped example, run from the project folder as its data file says; --fix leaves it as it is."""
    names = ["examples/template.rtf", "examples/data.txt"]
    code, out, err = checker.run(source, names)
    check(code == 0 and out.endswith(b"Nothing needs attention.\n"), "the example needs attention:\n" + out.decode("latin-1"))
    check(b"problem: " not in out and err == b"", "the example reports a problem")
    result = json.loads(checker.run(source, ["--json"] + names)[1].decode("ascii"))
    check(not result["attention"] and result["problems"] == 0, "the example's JSON needs attention")
    check([line["kind"] for line in result["run"]["lines"] if line["applied"]].count("table") == 1, "table line not run")
    with tempfile.TemporaryDirectory() as work:
        template = os.path.join(source, "examples", "template.rtf")
        shutil.copy(template, work)
        code, out, _ = checker.run(work, ["--fix", "template.rtf", "template.rtf"])
        check(code == 0 and b"\nChanges: none\n" in out, "--fix on the example:\n" + out.decode("latin-1"))
        check(read(os.path.join(work, "template.rtf")) == read(template), "--fix changed the example")


def on_terminal(checker, folder, arguments):
    """What the checker shows on a terminal (a console under Wine), its output and its messages."""
    primary, secondary = pty.openpty()
    process = subprocess.Popen(checker.launch([checker.program] + arguments), cwd=folder, stdin=secondary,
                               stdout=secondary, stderr=secondary, env=dict(os.environ, LANG="C.UTF-8"))
    os.close(secondary)
    out = b""
    while True:
        try:
            piece = os.read(primary, 65536)
        except OSError:  # the terminal closes with the last program that holds it
            break
        if not piece:
            break
        out += piece
    os.close(primary)
    process.wait()
    return out


def check_terminal(checker, fixture):
    """On a terminal (a console under Wine) names read as the template's code page says, in UTF-8."""
    out = on_terminal(checker, fixture, ["template.rtf"])
    check("#SIGN\u00c9#".encode() in out, "the terminal shows:\n" + out.decode("latin-1"))


def check_message_names(checker, fixture):
    """The messages show the names in them as typed: on a terminal (a console under Wine) and,
    redirected, in UTF-8, as the output is."""
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(os.path.join(fixture, "template.rtf"), folder)
        for arguments, name in [(["Pr\u00fcfung.rtf"], "Pr\u00fcfung.rtf"),
                                (["--fix", "template.rtf", "Stra\u00dfe/fixed.rtf"], "Stra\u00dfe/fixed.rtf"),
                                (["--\u00e9t\u00e9", "template.rtf"], "--\u00e9t\u00e9")]:
            shown = on_terminal(checker, folder, arguments)
            check(('"' + name + '"').encode() in shown, f"{arguments}: the terminal shows {shown!r}")
            with tempfile.TemporaryFile() as err_file:
                subprocess.run(checker.launch([checker.program] + arguments), cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=err_file, env=dict(os.environ, LANG="C.UTF-8"))
                err_file.seek(0)
                err = err_file.read()
            check(err.startswith(b"vorrel-check: ") and ('"' + name + '"').encode() in err,
                  f"{arguments}: the message is {err!r}")


def check_usage(checker, fixture):
    """Bad usage, unreadable files and a FIXED that cannot be written: exit code 2, a message on
    stderr, nothing on stdout."""
    with tempfile.TemporaryDirectory() as folder:
        for name in os.listdir(fixture):
            shutil.copy(os.path.join(fixture, name), folder)
        check_usage_in(checker, folder)


def check_usage_in(checker, folder):
    cases = [
        ([], b"give a template"),
        (["--bogus", "template.rtf"], b"unknown option"),
        (["template.rtf", "data.txt", "more.txt"], b"give a template"),
        (["missing.rtf"], b'cannot read the template "missing.rtf": the system says "'),
        (["template.rtf", "missing.txt"], b'cannot read the data file "missing.txt": the system says "'),
        (["--fix", "template.rtf"], b"give the template and the name of the fixed template"),
        (["--fix", "missing.rtf", "fixed.rtf"], b'cannot read the template "missing.rtf": the system says "'),
        (["--fix", "template.rtf", "no-such-folder/fixed.rtf"], b'cannot write the fixed template'),
        (["--fix", "template.rtf", "."], b"cannot write the fixed template"),
        # "--" ends the options: what follows is a name, also "-" and one that begins with "-".
        (["--", "--json"], b'cannot read the template "--json"'),
        (["--", "-"], b'cannot read the template "-"'),
        (["-"], b'cannot read the template "-"'),
        (["--fix", "--", "template.rtf", "-x", "more.rtf"], b"give the template and the name"),
    ]
    for arguments, message in cases:
        code, out, err = checker.run(folder, arguments)
        check(code == 2 and out == b"", f"{arguments}: exit code {code}, printed {out!r}")
        check(err.startswith(b"vorrel-check: ") and message in err, f"{arguments}: message {err!r}")
    check(not os.path.exists(os.path.join(folder, "fixed.rtf")), "a failed --fix left a file")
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
    check(code == 0 and out.startswith(b"usage: vorrel-check") and b"--json" in out and b"--fix" in out and
          b"--version" in out, "--help")
    # The help switches of each system's habits; "/?" only on Windows, where no name holds "?".
    for switch in ["-h", "-?"] + (["/?"] if checker.wine else []):
        check(checker.run(folder, [switch]) == (0, out, b""), f"{switch} does not print the help")
    code, out, err = checker.run(folder, ["--version"])
    check(code == 0 and out == b"vorrel-check " + checker.version + b"\n" and err == b"", f"--version: {out!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--checker", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--fixes", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True, help="the version vorrel-check --version must print")
    parser.add_argument("--wine")
    parser.add_argument("--holder", help="a program that holds a file open: file_holder hold FILE")
    parser.add_argument("--update", action="store_true")
    options = parser.parse_args()
    checker = Checker(options)
    cases = [(name, lambda folder=os.path.join(options.fixtures, name): check_fixture(checker, folder, options.update))
             for name in sorted(os.listdir(options.fixtures))]
    cases += [("fix " + name, lambda folder=os.path.join(options.fixes, name): check_fix(checker, folder, options.update))
              for name in sorted(os.listdir(options.fixes))]
    if not options.update:
        cases += [("example", lambda: check_example(checker, options.source)),
                  ("usage", lambda: check_usage(checker, os.path.join(options.fixtures, "split-marker"))),
                  ("terminal", lambda: check_terminal(checker, os.path.join(options.fixes, "libreoffice-letter"))),
                  ("message names", lambda: check_message_names(checker, os.path.join(options.fixes,
                                                                                      "libreoffice-letter")))]
    return 1 if run_cases(cases) else 0


if __name__ == "__main__":
    sys.exit(main())
