#!/usr/bin/env python3
"""End-to-end runs of the built vorrel (natively, or vorrel.exe under Wine) on small fixture
folders. Every case checks the exit code and the whole folder afterwards, byte for byte, so a
stray temporary file, a file created by a read or a damaged old report all show up."""

import argparse
import contextlib
import os
import re
import shutil
import stat
import subprocess
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import Failure, check, run_cases  # noqa: E402,F401 (run_cases: for the scripts built on this one)
from rtf_text import open_groups, picture_group  # noqa: E402

CRLF = b"\r\n"

# A field template and what NAME:John makes of it.
NAME_TEMPLATE = rb"{\rtf1 {\rtlch\f0 \fs20 #NAME#}\par}"
NAME_DATA = b"NAME:John" + CRLF
NAME_REPORT = rb"{\rtf1 {\rtlch\f0 \fs20 John}\par}"
OLD = b"old report, must survive"

# A table laid out as a word processor writes a table's last row, with one more #ITEM1#
# after the table that only a field line (not a row) can fill.
TABLE_TEMPLATE = (rb"{\rtf1 {\rtlch\f0 \fs20 #TABLEItems#}\par \trowd \lastrow \ltrrow\cellx2000"
                  rb"{\rtlch\f0 #ITEM1#\cell}{\rtlch\f0 #ITEM2#\cell}\row "
                  rb"{\rtlch\f0 \fs20 #ItemsTABLE#}\par #ITEM1#}")


def row(first, second):
    return (CRLF + rb"{\rtlch\f0 \ltrrow\cellx2000{\rtlch\f0 " + first + rb"\cell}{\rtlch\f0 "
            + second + rb"\cell}\row ")


def expanded(rows, tail=b"#ITEM1#"):
    # Each repeated row leaves the group of the start marker open; the writer closes them.
    return rb"{\rtf1 " + b"".join(rows) + rb"\par " + tail + b"}" + b"}" * len(rows)


def lines(*items):
    return CRLF.join(items)


PNG = bytes.fromhex("89504E470D0A1A0A0000000D49484452")
PICTURE_TEMPLATE = rb"{\rtf1 {\rtlch\f0 \fs20 #PICTURElogo#}\par}"
PICTURE_REPORT = rb"{\rtf1 {\rtlch\f0 " + picture_group(PNG) + rb"}\par}"


class Vorrel:
    """Runs the program under test the way its platform starts programs."""

    def __init__(self, options):
        self.program = os.path.abspath(options.vorrel)
        self.holder = os.path.abspath(options.holder)
        self.wine = options.wine
        self.windows = options.wine is not None
        self.sep = "\\" if self.windows else "/"

    def local(self, name):
        """A name in the current folder that has a folder part."""
        return "." + self.sep + name

    def windows_path(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def _launch(self, command):
        if not self.windows:
            return command
        return [self.wine] + command

    def run(self, folder, arguments, user=()):
        result = subprocess.run(list(user) + self._launch([self.program] + arguments), cwd=folder,
                                stdin=subprocess.DEVNULL, capture_output=True)
        check(result.returncode == 0, f"exit code {result.returncode}")
        if not self.windows:
            check(result.stdout == b"" and result.stderr == b"", f"printed {result.stdout + result.stderr!r}")

    def run_command_line(self, folder, command_line):
        """Windows only: starts vorrel.exe with exactly this command line."""
        command_line = command_line.encode("utf-8").hex()
        result = subprocess.run(self._launch([self.holder, "run", self.windows_path(self.program), command_line]),
                                cwd=folder, stdin=subprocess.DEVNULL, capture_output=True)
        check(result.returncode == 0, f"exit code {result.returncode} {result.stderr!r}")

    @contextlib.contextmanager
    def held(self, folder, name, how="hold"):
        """Another program holds the file for the length of the block: "hold" shares it with
        nobody (natively an exclusive lock), "read" with readers (a shared lock), "write"
        (Windows only) has it open for writing."""
        holder = subprocess.Popen(self._launch([self.holder, how, name]), cwd=folder,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            line = holder.stdout.readline()
            check(line.strip() == b"held", f"holder could not hold {name}")
            yield
        finally:
            holder.stdin.close()
            holder.wait()

    def set_read_only(self, folder, name, on):
        """Windows only: the read-only attribute, which binds even the prefix's owner."""
        subprocess.run(self._launch([self.holder, "readonly", name, "on" if on else "off"]), cwd=folder,
                       check=True, stdin=subprocess.DEVNULL)


def make_folder(root, case, files):
    folder = os.path.join(root, "".join(c if c.isalnum() else "_" for c in case))
    os.makedirs(folder)
    for name, content in files.items():
        path = os.path.join(folder, name)
        if content is None:
            os.makedirs(path)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
    return folder


def snapshot(folder):
    """Every file and folder under folder: name -> bytes, or None for a folder."""
    found = {}
    for parent, folders, files in os.walk(folder):
        for name in folders:
            found[os.path.relpath(os.path.join(parent, name), folder)] = None
        for name in files:
            path = os.path.join(parent, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def expect_folder(folder, expected):
    found = snapshot(folder)
    for name in sorted(set(found) | set(expected)):
        if name not in found:
            raise Failure(f"{name} missing")
        if name not in expected:
            raise Failure(f"unexpected {name}: {found[name]!r}")
        check(found[name] == expected[name], f"{name} is {found[name]!r}, expected {expected[name]!r}")


class Suite:
    def __init__(self, vorrel, root):
        self.v = vorrel
        self.root = root
        self.failures = []
        self.count = 0

    def finish(self, work):
        """Prints the outcome and returns the exit code; work is removed when every case passed."""
        for failure in self.failures:
            print("FAIL", failure)
        print(f"{self.count - len(self.failures)} of {self.count} cases passed")
        if not self.failures:
            shutil.rmtree(work, ignore_errors=True)
        return 1 if self.failures else 0

    def case(self, name, files, action, changes):
        """Builds the folder, runs action(folder), and expects files updated by changes
        (name -> new bytes) and by what action returns, and nothing else."""
        self.count += 1
        try:
            folder = make_folder(self.root, name, files)
            made = action(folder) or {}
            expect_folder(folder, {**files, **made, **changes})
        except (Failure, subprocess.CalledProcessError) as error:
            self.failures.append(f"{name}: {error}")

    def report_case(self, name, files, arguments, changes):
        self.case(name, files, lambda folder: self.v.run(folder, arguments), changes)

    def fill_case(self, name, template, data, report, extra=None):
        """data.txt and template.rtf in, ./report.rtf out; report None means nothing written."""
        files = {"data.txt": data, "template.rtf": template, **(extra or {})}
        changes = {} if report is None else {"report.rtf": report}
        self.report_case(name, files, ["data.txt", "template.rtf", self.v.local("report.rtf")], changes)


def command_line_cases(s):
    v = s.v
    inputs = {"data.txt": NAME_DATA, "template.rtf": NAME_TEMPLATE}
    written = {"report.rtf": NAME_REPORT}
    report = v.local("report.rtf")
    for name, files, arguments, changes in [
        ("three names", inputs, ["data.txt", "template.rtf", report], written),
        ("a fourth argument is ignored", inputs, ["data.txt", "template.rtf", report, "more"], written),
        ("an empty first argument is skipped", inputs, ["", "data.txt", "template.rtf", report], written),
        ("a name with spaces", {"my data.txt": NAME_DATA, "template.rtf": NAME_TEMPLATE},
         ["my data.txt", "template.rtf", report], written),
        ("no arguments", inputs, [], {}),
        ("two arguments", inputs, ["data.txt", "template.rtf"], {}),
        ("a bare report name", inputs, ["data.txt", "template.rtf", "report.rtf"], {}),
        ("the report folder is missing", inputs, ["data.txt", "template.rtf", v.local("gone" + v.sep + "r.rtf")], {}),
        ("the data file is missing", {"template.rtf": NAME_TEMPLATE}, ["data.txt", "template.rtf", report], {}),
        ("the template is missing", {"data.txt": NAME_DATA}, ["data.txt", "template.rtf", report], {}),
        ("the data file is a folder", {"data.txt": None, "template.rtf": NAME_TEMPLATE},
         ["data.txt", "template.rtf", report], {}),
        ("a wildcard in the data name", inputs, ["dat?.txt", "template.rtf", report], {}),
        ("the template is empty", {"data.txt": NAME_DATA, "template.rtf": b""}, ["data.txt", "template.rtf", report], {}),
        ("the data file is empty", {"data.txt": b"", "template.rtf": NAME_TEMPLATE},
         ["data.txt", "template.rtf", report], {}),
        ("a wildcard in the report name", inputs, ["data.txt", "template.rtf", v.local("rep?rt.rtf")], {}),
        ("the report is a folder", {**inputs, "report.rtf": None}, ["data.txt", "template.rtf", report], {}),
        ("a longer old report is cut to the new length", {**inputs, "report.rtf": b"x" * 4000},
         ["data.txt", "template.rtf", report], written),
        ("a report named like the template replaces it", inputs,
         ["data.txt", "template.rtf", v.local("template.rtf")], {"template.rtf": NAME_REPORT}),
    ]:
        s.report_case(name, files, arguments, changes)

    if not v.windows:
        return
    # Windows splits its own command line: these reach vorrel.exe exactly as written.
    for name, command_line, changes in [
        ("plain command line", r"vorrel.exe data.txt template.rtf .\report.rtf", written),
        ("a quoted argument runs on into the next", r'vorrel.exe "data.txt"template.rtf .\report.rtf', written),
        ("an empty pair of quotes is not counted", r'vorrel.exe ""data.txt template.rtf .\report.rtf', written),
        ("several spaces separate", r"vorrel.exe   data.txt   template.rtf   .\report.rtf   ", written),
        ("a quoted program name", r'"vorrel.exe" data.txt template.rtf .\report.rtf', written),
        ("a quoted program name needs no space after it", r'"vorrel.exe"data.txt template.rtf .\report.rtf', written),
        ("a drive-relative report name", r"vorrel.exe data.txt template.rtf Z:report.rtf", written),
        ("only spaces", "vorrel.exe    ", {}),
        ("a tab after the program name begins the first argument", "vorrel.exe\tdata.txt template.rtf .\\report.rtf", {}),
        ("a tab is no separator", "vorrel.exe data.txt\ttemplate.rtf .\\report.rtf", {}),
        ("a forward slash is no folder part", "vorrel.exe data.txt template.rtf ./report.rtf", {}),
        ("an unclosed quote runs to the end", r'vorrel.exe data.txt "template.rtf .\report.rtf', {}),
    ]:
        s.case(name, inputs, lambda folder, line=command_line: v.run_command_line(folder, line), changes)


def line_cases(s):
    for name, template, data, report in [
        ("comments and ignored lines do nothing; near misses are field lines",
         rb"{\rtf1 ### ## ##x# #table# # TABLE# #NAME#}",
         lines(b"#", b"#:x", b":NAME:x", b"", b"# note", b"#x:val", b"table:t:1", b" TABLE:s:1", b"NAME:n", b""),
         rb"{\rtf1 ### ## val t s n}"),
        ("only comments and empty lines copy the template", NAME_TEMPLATE, lines(b"#", b"", b"#:c", b""),
         NAME_TEMPLATE),
        ("bare line feeds make one line", rb"{\rtf1 #NAME#|#CITY#}", b"NAME:John\nCITY:Oslo\n",
         b"{\\rtf1 John\nCITY|#CITY#}"),
        ("a template that is not RTF is written exactly", b"Dear #NAME# {", NAME_DATA, b"Dear John {"),
        ("an RTF report gets its open groups closed", rb"{\rtf1 {\b #NAME#\{", NAME_DATA, rb"{\rtf1 {\b John\{}}"),
    ]:
        s.fill_case(name, template, data, report)


def table_cases(s):
    items = [b"ITEM:" + x for x in (b"a,1", b"b,2", b"c,3", b"d,4", b"e,5")]
    # The table untouched, its markers filled by the first row line taken as a field line.
    as_fields = TABLE_TEMPLATE.replace(b"#ITEM1#", b"a").replace(b"#ITEM2#", b"1")
    for name, data, report in [
        ("2.5 rows take 2", lines(b"TABLE:Items:2.5", *items[:3]), expanded([row(b"a", b"1"), row(b"b", b"2")], b"c")),
        ("3.5 rows take 4", lines(b"TABLE:Items:3.5", *items),
         expanded([row(b"a", b"1"), row(b"b", b"2"), row(b"c", b"3"), row(b"d", b"4")], b"e")),
        ("a padded name and fields after the count", lines(b"TABLE: Items :1:9", *items[:2]),
         expanded([row(b"a", b"1")], b"b")),
        ("0.4 rows: ignored", lines(b"TABLE:Items:0.4", *items[:2]), as_fields),
        ("a count that is no number: ignored", lines(b"TABLE:Items:many", *items[:2]), as_fields),
        ("an empty name: its rows are lines of their own", lines(b"TABLE: :3", *items[:3]), as_fields),
        ("more rows than lines left", lines(b"TABLE:Items:9", *items[:2]),
         expanded([row(b"a", b"1"), row(b"b", b"2")])),
        ("more rows than lines left, with a final line break", lines(b"TABLE:Items:9", *items[:2], b""),
         expanded([row(b"a", b"1"), row(b"b", b"2"), row(b"#ITEM1#", b"#ITEM2#")])),
        ("the table line is the last line", lines(b"NAME:x", b"TABLE:Items:2"), expanded([])),
        ("a negative count takes no rows", lines(b"TABLE:Items:-2", *items[:1]), expanded([], b"a")),
        ("a count beyond 32 bits takes no rows", lines(b"TABLE:Items:1e12", *items[:1]), expanded([], b"a")),
    ]:
        s.fill_case(name, TABLE_TEMPLATE, data, report)


def picture_cases(s):
    v = s.v
    pictures = {"logo.png": PNG, "pics": None, os.path.join("pics", "logo.png"): PNG}
    for name, line, report in [
        ("a relative path", b"PICTURE:logo:logo.png", PICTURE_REPORT),
        ("a path into a folder", b"PICTURE:logo:pics" + v.sep.encode() + b"logo.png", PICTURE_REPORT),
        ("a padded picture name", b"PICTURE: logo :logo.png", PICTURE_REPORT),
        ("an empty picture name", b"PICTURE: :logo.png", PICTURE_TEMPLATE),
        ("a missing picture is not created", b"PICTURE:logo:gone.png", PICTURE_TEMPLATE),
        ("another picture's marker is left alone", b"PICTURE:Logo:logo.png", PICTURE_TEMPLATE),
    ]:
        s.fill_case(name, PICTURE_TEMPLATE, line + CRLF, report, pictures)

    def absolute_path(folder):
        path = os.path.join(folder, "logo.png")
        data = b"PICTURE:logo:" + (v.windows_path(path) if v.windows else path).encode() + CRLF
        with open(os.path.join(folder, "data.txt"), "wb") as f:
            f.write(data)
        v.run(folder, ["data.txt", "template.rtf", v.local("report.rtf")])
        return {"data.txt": data}

    s.case("an absolute path" + (" with a drive" if v.windows else ""),
           {"template.rtf": PICTURE_TEMPLATE, "logo.png": PNG}, absolute_path, {"report.rtf": PICTURE_REPORT})


def held_cases(s):
    v = s.v
    inputs = {"data.txt": NAME_DATA, "template.rtf": NAME_TEMPLATE}

    def run_while_held(held_name):
        def action(folder):
            with v.held(folder, held_name):
                v.run(folder, ["data.txt", "template.rtf", v.local("report.rtf")])
        return action

    s.case("a report held by another program is left as it was", {**inputs, "report.rtf": OLD},
           run_while_held("report.rtf"), {})
    s.case("a template held by another program: nothing written", inputs, run_while_held("template.rtf"), {})
    s.case("a picture held by another program is not embedded",
           {"data.txt": b"PICTURE:logo:logo.png", "template.rtf": PICTURE_TEMPLATE, "logo.png": PNG},
           run_while_held("logo.png"), {"report.rtf": PICTURE_TEMPLATE})


def example_case(s, source):
    """The example in examples/ fills completely and gives a balanced RTF document."""
    v = s.v

    def fill(folder):
        report = os.path.join(folder, "report.rtf")
        v.run(source, ["examples" + v.sep + "data.txt", "examples" + v.sep + "template.rtf",
                       v.windows_path(report) if v.windows else report])
        with open(report, "rb") as f:
            text = f.read()
        with open(os.path.join(source, "examples", "logo.png"), "rb") as f:
            logo = f.read()
        check(text.startswith(b"{\\rtf1"), "not RTF")
        check(re.search(rb"#[A-Za-z0-9]+#", text) is None, f"markers left: {re.findall(rb'#[A-Za-z0-9]+#', text)}")
        check(open_groups(text) == 0, f"{open_groups(text)} groups open")
        for piece in (b"Harbour Supplies Ltd.", b"Check every item against this note", b"Washer 8,4 mm",
                      b"800 pcs", picture_group(logo) + b"}"):
            check(piece in text, f"{piece[:40]!r} missing")
        check(text.count(b"\\row ") == 4, "not one header and three item rows")
        return {"report.rtf": text}

    s.case("the example", {}, fill, {})


def unprivileged_user():
    """A command prefix that runs as a user whom permissions bind, or None."""
    if os.geteuid() != 0:
        return []
    for prefix in (["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"], ["runuser", "-u", "nobody", "--"]):
        try:
            if subprocess.run(prefix + ["true"], capture_output=True).returncode == 0:
                return prefix
        except OSError:
            pass
    return None


def permission_cases(s):
    v = s.v
    inputs = {"data.txt": NAME_DATA, "template.rtf": NAME_TEMPLATE}
    arguments = ["data.txt", "template.rtf", v.local("report.rtf")]

    if v.windows:
        def read_only(folder):
            v.set_read_only(folder, "report.rtf", True)
            try:
                v.run(folder, arguments)
            finally:
                v.set_read_only(folder, "report.rtf", False)
        s.case("a read-only report is left as it was", {**inputs, "report.rtf": OLD}, read_only, {})
        return True

    user = unprivileged_user()
    if user is None:
        return False
    # The binaries and the case folders must be reachable by that user.
    os.chmod(s.root, 0o755)

    def as_user(folder_mode, report_mode):
        def action(folder):
            os.chmod(folder, folder_mode)
            if report_mode is not None:
                os.chmod(os.path.join(folder, "report.rtf"), report_mode)
            v.run(folder, arguments, user)
            os.chmod(folder, 0o755)
        return action

    s.case("the user can write a report", {**inputs, "report.rtf": OLD}, as_user(0o777, 0o666),
           {"report.rtf": NAME_REPORT})
    s.case("a read-only report is left as it was", {**inputs, "report.rtf": OLD}, as_user(0o777, 0o444), {})
    s.case("a write that fails leaves the old report intact", {**inputs, "report.rtf": OLD},
           as_user(0o755, 0o666), {})
    s.case("no report where the folder cannot be written", inputs, as_user(0o755, None), {})
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--vorrel", required=True)
    parser.add_argument("--holder", required=True)
    parser.add_argument("--work", required=True, help="a folder for the case folders, emptied first")
    parser.add_argument("--source", required=True, help="the project folder, for examples/")
    parser.add_argument("--wine", help="run the Windows programs through this wrapper")
    parser.add_argument("--group", choices=["main", "permissions"], default="main")
    options = parser.parse_args()

    root = os.path.join(os.path.abspath(options.work), options.group)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    suite = Suite(Vorrel(options), root)
    if options.group == "main":
        for cases in (command_line_cases, line_cases, table_cases, picture_cases, held_cases):
            cases(suite)
        example_case(suite, os.path.abspath(options.source))
    elif not permission_cases(suite):
        print("skipped: no user that file permissions bind")
        return 77

    return suite.finish(root)


if __name__ == "__main__":
    sys.exit(main())
