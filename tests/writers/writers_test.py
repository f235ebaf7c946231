#!/usr/bin/env python3
"""Templates from the word processors users have, as clients of vorrel-check --fix and vorrel.

LibreOffice, AbiWord and pandoc each save the documents under documents/ (written in the
writer's own format) as RTF; LibreOffice also saves records.fodt (records of two rows, a nested
table), re-saves the shipped example, and saves its documents as DOCX. vorrel-check --fix repairs
each template, and converts the FODT and DOCX documents given to it in place of a template (the
author's one command), which then has nothing left to fix and comes through a second --fix
unchanged; vorrel fills it. Each fixed template is saved again by LibreOffice and by AbiWord, as it is and with a word changed in the writer's own format, then fixed and filled
again. The reports are read back by LibreOffice (to PDF, then pdftotext -layout and pdfimages
-list) and by AbiWord (to its own format, or as text): every value, every row once with its cells
side by side, header and total rows once, the picture there. The quirks documents hold what each
writer writes its own way (a letter outside ASCII in a marker, a hyperlink to a marker, a list of
markers), so that each reads back filled: its text, and in AbiWord the link's address.

With --wine only one case runs: vorrel-check.exe --fix under Wine on LibreOffice's templates,
which must write the very bytes the native vorrel-check writes (--native-checker).
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import Failure, check, run_cases  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DOCUMENTS = os.path.join(HERE, "documents")
ABIWORD_NS = "{http://www.abisource.com/awml.dtd}"

LETTER_DATA = [b"NUMBER:2024-117", b"NAME:Harbour Ltd", b"DATE:22.12.2024", b"CITY:Portsmouth", b"ZIP:PO1 2AB",
               b"STREET:Quay Road", b"STEP:Unpack the crates,Sign the note", b"SIGN\xc9:Anna"]
# Each writer's own quirk: LibreOffice's "%23" in a hyperlink's address, AbiWord's list items
# inside {\listtext}, pandoc's "\u220?" for a letter outside ASCII.
QUIRKS_DATA = [b"PR\xdcFNR:A-17", b"EMAIL:anna@harbour.example", b"STEP:Unpack the crates,Sign the note"]
QUIRKS_LINES = ["Pr\u00fcfnr: A-17", "Mail: anna@harbour.example", "Unpack the crates", "Sign the note"]
QUIRKS_LINK = "mailto:anna@harbour.example"
TABLES_DATA = [b"TABLE:One:2", b"A:a1,a2", b"A:b1,b2", b"TABLE:Sums:2", b"S:x,1", b"S:y,2", b"SUM:3",
               b"TABLE:Items:3", b"ITEM:Bolt,10,pcs", b"ITEM:Nut,20,pcs", b"ITEM:Washer,30,pcs",
               b"TABLE:People:2", b"P:Ann,111", b"P:Bob,222"]

# What a reader shows of each filled report: its lines of text, top to bottom (the page header
# first and the footer last), with bullets and runs of spaces taken out.
LETTER_BODY = ["Dear Harbour Ltd,", "Date: 22.12.2024", "City: Portsmouth", "Code: PO1 2AB", "Street: Quay Road"]  # no street in pandoc's
LETTER_LINES = {
    "libreoffice": ["Ref 2024-117"] + LETTER_BODY + ["Unpack the crates", "Sign the note", "Signed: Anna",
                                                     "Footer for Harbour Ltd"],
    "abiword": ["Ref 2024-117"] + LETTER_BODY + ["Steps: Unpack the crates; Sign the note", "Signed: Anna",
                                                 "Footer for Harbour Ltd"],
    "pandoc": LETTER_BODY[:-1] + ["Unpack the crates", "Sign the note"],
}
# Documents that vorrel-check converts with LibreOffice read as LibreOffice's own RTF does.
LETTER_LINES["fodt"] = LETTER_LINES["docx"] = LETTER_LINES["libreoffice"]
TABLE_ROWS = {
    "One": [["a1", "a2"], ["b1", "b2"]],
    "Sums": [["x", "1"], ["y", "2"], ["Sum", "3"]],
    "Items": [["Part", "Qty", "Unit"], ["Bolt", "10", "pcs"], ["Nut", "20", "pcs"], ["Washer", "30", "pcs"]],
    "People": [["Ann", "111"], ["Bob", "222"]],
    "Head": [["Name", "Phone"]],
}
TABLES_LINES = (["One-row table:"] + [" ".join(r) for r in TABLE_ROWS["One"]] + ["Row and total:"] +
                [" ".join(r) for r in TABLE_ROWS["Sums"]] + ["Header row in the table:"] +
                [" ".join(r) for r in TABLE_ROWS["Items"]] + ["Header as a table of its own:", "Name Phone"] +
                [" ".join(r) for r in TABLE_ROWS["People"]] + ["End."])
RECORDS_DATA = [b"TABLE:Rec:2", b"ITEM:Bolt,10,Steel zinc plated", b"ITEM:Nut,20,Brass", b"SUM:30", b"TABLE:In:2",
                b"N:a1,a2", b"N:b1,b2"]
RECORDS_ROWS = [["Part", "Qty"], ["Bolt", "10"], ["Steel zinc plated", "-"], ["Nut", "20"], ["Brass", "-"],
                ["Total", "30"]]
RECORDS_LINES = (["Records:"] + [" ".join(r) for r in RECORDS_ROWS] + ["Nested:", "Left a1 a2", "b1 b2", "End."])
EXAMPLE_ROWS = [["Item", "Quantity", "Unit"], ["Hex bolt M8", "200", "pcs"], ["Nut M8", "200", "pcs"],
                ["Washer 8,4 mm", "400", "pcs"]]
EXAMPLE_LINES = (["Delivery note 2024-117", "Customer: Harbour Supplies Ltd.", "Date: 22.12.2024",
                  "On receipt, please:", "1. Unpack the crates", "2. Check every item against this note",
                  "3. Sign and return one copy"] + [" ".join(r) for r in EXAMPLE_ROWS] +
                 ["Total quantity: 800 pcs", "Thank you for your order."])


class Tools:
    """The programs under test and the writers, all run with HOME and profiles under work."""

    def __init__(self, options):
        self.work = os.path.abspath(options.work)
        self.checker = os.path.abspath(options.checker)
        self.vorrel = os.path.abspath(options.vorrel) if options.vorrel else None
        self.wine = os.path.abspath(options.wine) if options.wine else None
        self.env = dict(os.environ, HOME=os.path.join(self.work, "home"))
        os.makedirs(self.env["HOME"], exist_ok=True)

    def start(self, command, cwd=None):
        # Output goes to files, not pipes: a Wine server started by the run would hold a pipe open.
        log = open(os.path.join(self.work, "log.txt"), "ab")
        return subprocess.Popen(command, cwd=cwd or self.work, env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=log)

    def run_all(self, commands):
        """Runs independent commands at once; fails when any of them fails."""
        started = [(command, self.start(command)) for command in commands]
        for command, process in started:
            check(process.wait() == 0, "failed: " + " ".join(command) + " (see log.txt in the work folder)")

    def soffice(self, profile, target, outdir, sources):
        profile_url = "file://" + os.path.join(self.work, profile)
        return ["soffice", "--headless", "--norestore", "-env:UserInstallation=" + profile_url, "--convert-to", target,
                "--outdir", outdir] + sources

    def check_template(self, arguments, program=None, wine=None):
        # Output goes to a file of its own (several run at once), not a pipe, as in start().
        with tempfile.TemporaryFile(dir=self.work) as stdout:
            command = ([wine] if wine else []) + [program or self.checker] + arguments
            code = subprocess.run(command, cwd=self.work, env=self.env, stdin=subprocess.DEVNULL, stdout=stdout,
                                  stderr=subprocess.STDOUT).returncode
            stdout.seek(0)
            return code, stdout.read().replace(b"\r\n", b"\n")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def author(tools, source):
    """Each writer saves its documents as RTF: returns (writer, document, template path)."""
    lo, abw, md, docx = (os.path.join(tools.work, name) for name in ("lo", "abw", "md", "docx"))
    for folder in (lo, abw, md, docx):
        os.makedirs(folder, exist_ok=True)
    documents = ["letter", "tables", "quirks"]
    commands = [tools.soffice("profile-author", "rtf", lo,
                              [os.path.join(DOCUMENTS, d + ".fodt") for d in documents + ["records"]] +
                              [os.path.join(source, "examples", "template.rtf")]),
                tools.soffice("profile-docx", "docx", docx, [os.path.join(DOCUMENTS, d + ".fodt") for d in documents])]
    for d in documents:
        commands.append(["abiword", "--to=rtf", "-o", os.path.join(abw, d + ".rtf"), os.path.join(DOCUMENTS, d + ".abw")])
        commands.append(["pandoc", "-s", "-o", os.path.join(md, d + ".rtf"), os.path.join(DOCUMENTS, d + ".md")])
    tools.run_all(commands)
    made = [(writer, d, os.path.join(folder, d + ".rtf"))
            for writer, folder in (("libreoffice", lo), ("abiword", abw), ("pandoc", md)) for d in documents]
    # The document itself, as the author keeps it, in place of the RTF.
    made += [(kind, d, os.path.join(folder, d + "." + kind)) for kind, folder in (("fodt", DOCUMENTS), ("docx", docx))
             for d in documents]
    return made + [("libreoffice", "records", os.path.join(lo, "records.rtf")),
                   ("libreoffice", "example", os.path.join(lo, "template.rtf"))]


def before_fix(tools, writer, document, template):
    """Before --fix the check says in one line that the tables need it (a document converted
    first)."""
    converted = template.endswith((".fodt", ".docx"))
    if document == "tables" and writer != "docx":  # each conversion takes a second: one is enough here
        code, out = tools.check_template([template])
        check(out.startswith(b"Converted ") == converted, "conversion:\n" + out[:200].decode())
        check(code == 1 and out.count(b"problem:") == 1 and b"tables need vorrel-check --fix" in out and
              b"rtlch" not in out, "before --fix:\n" + out.decode("utf-8"))


def fix(tools, name, template):
    """--fix makes a template with nothing left to fix, which a second --fix leaves as it is."""
    fixed = os.path.join(tools.work, name + "-fixed.rtf")
    code, out = tools.check_template(["--fix", template, fixed])
    check(code == 0 and out.endswith(b"Nothing needs attention.\n"), "--fix:\n" + out.decode("latin-1"))
    code, out = tools.check_template([fixed])
    check(code == 0, "vorrel-check on the fixed template:\n" + out.decode("latin-1"))
    again = fixed + ".again"
    code, out = tools.check_template(["--fix", fixed, again])
    check(code == 0 and b"\nChanges: none\n" in out and read(again) == read(fixed), "a second --fix changed it")
    return fixed


# The small edit an author makes to a fixed template in the writer's own format: a word of the
# text, which the reader then shows changed.
EDITS = {"letter": ("Dear", "Hello"), "quirks": ("Mail:", "E-mail:"), "tables": ("End.", "The end."), "records": ("End.", "The end."), "example": ("Thank you", "Many thanks")}


def edit_file(path, document):
    old, new = EDITS[document]
    data = read(path)
    check(old.encode() in data, "%s does not hold %r" % (path, old))
    write(path, data.replace(old.encode(), new.encode(), 1))


def resave(tools, fixed):
    """The fixed templates saved again by LibreOffice and by AbiWord, as they are and with a small
    edit (saved in the writer's own format, a word changed there, saved as RTF again). fixed is
    [(name, document, path)]; returns [(name + "-" + how, document, re-saved path)]."""
    folder = {how: os.path.join(tools.work, how) for how in ("lo-resave", "lo-edit", "abw-resave", "abw-edit")}
    for path in folder.values():
        os.makedirs(path, exist_ok=True)
    stems = [(os.path.basename(path)[:-4], document, path) for _, document, path in fixed]
    sources = [path for _, _, path in fixed]
    tools.run_all([tools.soffice("profile-author", "rtf", folder["lo-resave"], sources),
                   tools.soffice("profile-edit", "fodt", folder["lo-edit"], sources)] +
                  [["abiword", "--to=rtf", "-o", os.path.join(folder["abw-resave"], stem + ".rtf"), path]
                   for stem, _, path in stems] +
                  [["abiword", "--to=abw", "-o", os.path.join(folder["abw-edit"], stem + ".abw"), path]
                   for stem, _, path in stems])
    for stem, document, _ in stems:
        edit_file(os.path.join(folder["lo-edit"], stem + ".fodt"), document)
        edit_file(os.path.join(folder["abw-edit"], stem + ".abw"), document)
    lo_rtf = os.path.join(folder["lo-edit"], "rtf")
    tools.run_all([tools.soffice("profile-author", "rtf", lo_rtf,
                                 [os.path.join(folder["lo-edit"], stem + ".fodt") for stem, _, _ in stems])] +
                  [["abiword", "--to=rtf", "-o", os.path.join(folder["abw-edit"], stem + ".rtf"),
                    os.path.join(folder["abw-edit"], stem + ".abw")] for stem, _, _ in stems])
    where = {"lo-resave": folder["lo-resave"], "lo-edit": lo_rtf, "abw-resave": folder["abw-resave"],
             "abw-edit": folder["abw-edit"]}
    return [(name + "-" + how, document, os.path.join(where[how], os.path.basename(path)))
            for name, document, path in fixed for how in where]


def fill(tools, source, document, fixed):
    picture = b"PICTURE:logo:" + os.path.join(source, "examples", "logo.png").encode()
    if document == "example":
        data = read(os.path.join(source, "examples", "data.txt")).replace(b"examples/logo.png", picture[13:])
    else:
        lines = {"letter": LETTER_DATA + [picture], "tables": TABLES_DATA, "quirks": QUIRKS_DATA,
                 "records": RECORDS_DATA}[document]
        data = b"\r\n".join(lines) + b"\r\n"
    data_name = fixed + ".txt"
    write(data_name, data)
    report = os.path.join(os.path.dirname(data_name), os.path.basename(fixed)[:-4] + "-report.rtf")
    subprocess.run([tools.vorrel, data_name, fixed, report], check=True)
    check(os.path.exists(report), "vorrel wrote no report")
    return report


def read_back(tools, reports):
    """LibreOffice turns every report into a PDF in one run while AbiWord saves each in its own format."""
    pdf = os.path.join(tools.work, "pdf")
    os.makedirs(pdf, exist_ok=True)
    commands = [tools.soffice("profile-read", "pdf", pdf, reports)]
    # AbiWord saves a nested table that it read from RTF as XML it cannot read again: records
    # are read as text.
    commands += [["abiword", "--to=txt" if "-records-" in report else "--to=abw", "-o",
                  report[:-4] + (".txt" if "-records-" in report else ".abw"), report] for report in reports]
    tools.run_all(commands)


def normal(line):
    """A line of text without leading bullets and with single spaces."""
    return " ".join(re.sub(r"^[^\w#]+", "", line.strip()).split())


def libreoffice_view(report):
    pdf = os.path.join(os.path.dirname(report), "pdf", os.path.basename(report)[:-4] + ".pdf")
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True).stdout.decode()
    lines = [normal(line) for line in text.splitlines() if normal(line)]
    images = subprocess.run(["pdfimages", "-list", pdf], check=True, capture_output=True).stdout.decode()
    return lines, len(images.splitlines()) - 2


def abiword_view(report):
    """The report as AbiWord reads it: paragraphs and table rows in order, the header's and
    footer's text, how many pictures it holds and the addresses of its links."""
    root = ET.parse(report[:-4] + ".abw").getroot()
    items, margins = [], {}

    def text(element):
        return " ".join("".join(element.itertext()).split())

    def walk(element, into):
        for child in element:
            tag = child.tag.replace(ABIWORD_NS, "")
            if tag == "table":
                rows = {}
                for cell in child.findall(ABIWORD_NS + "cell"):
                    props = dict(p.strip().split(":", 1) for p in cell.get("props", "").split(";") if ":" in p)
                    rows.setdefault(int(props["top-attach"]), []).append((int(props["left-attach"]), text(cell)))
                into += [("row", [t for _, t in sorted(cells)]) for _, cells in sorted(rows.items())]
            elif tag == "p":
                into.append(("p", text(child)))
            elif tag == "section" and child.get("type") in ("header", "footer"):
                margins[child.get("type")] = text(child)
            elif tag == "section":
                walk(child, into)

    walk(root, items)
    pictures = sum(1 for element in root.iter() if element.tag == ABIWORD_NS + "image")
    links = [element.get("{http://www.w3.org/1999/xlink}href") for element in root.iter(ABIWORD_NS + "a")]
    return items, margins, pictures, links


def check_rows(items, rows, what):
    """Each row once, and the rows of one table next to each other with no paragraph between."""
    sequence = [value for kind, value in items if kind == "row"]
    for row in rows:
        check(sequence.count(row) == 1, "%s: row %s is there %d times" % (what, row, sequence.count(row)))
    at = items.index(("row", rows[0]))
    check(items[at:at + len(rows)] == [("row", row) for row in rows], "%s: rows apart: %s" % (what, items))


def check_report(writer, document, report, edit=None, numbered=True):
    """numbered: False for a template that AbiWord saved again, which writes its list items with
    empty numbers: the items' text is all there, the numbers are AbiWord's to lose."""
    lines, images = libreoffice_view(report)
    expected = {"letter": LETTER_LINES[writer], "tables": TABLES_LINES, "records": RECORDS_LINES,
                "example": EXAMPLE_LINES, "quirks": QUIRKS_LINES}[document]
    if edit:
        expected = [line.replace(edit[0], edit[1], 1) for line in expected]
    if not numbered:
        expected = [re.sub(r"^\d+\. ", "", line) for line in expected]
    check(lines == expected, "LibreOffice reads:\n  " + "\n  ".join(lines))
    has_picture = document in ("letter", "example")
    check(images == (1 if has_picture else 0), "LibreOffice shows %d pictures" % images)

    if document == "records":
        shown = [line.strip() for line in read(report[:-4] + ".txt").decode().splitlines() if line.strip()]
        values = ["Records:"] + [cell for row in RECORDS_ROWS for cell in row] + ["Nested:", "Left", "a1", "a2", "b1",
                                                                                    "b2", expected[-1]]
        check(shown == values, "AbiWord reads:\n  " + "\n  ".join(shown))
        return
    items, margins, pictures, links = abiword_view(report)
    check(pictures == (1 if has_picture else 0), "AbiWord shows %d pictures" % pictures)
    shown = [normal(value) for kind, value in items if kind == "p" and normal(value)]
    if document == "quirks":
        check(shown == expected, "AbiWord reads:\n  " + "\n  ".join(shown))
        check(links == [QUIRKS_LINK], "AbiWord's links: %s" % links)
    elif document == "letter":
        body = [line for line in expected if line not in ("Ref 2024-117", "Footer for Harbour Ltd")]
        check(shown == body, "AbiWord reads:\n  " + "\n  ".join(shown))
        if writer != "pandoc":
            check(margins == {"header": "Ref 2024-117", "footer": "Footer for Harbour Ltd"}, "AbiWord: %s" % margins)
    elif document == "tables":
        for name, rows in TABLE_ROWS.items():
            check_rows(items, rows, "AbiWord, table " + name)
    else:
        check_rows(items, EXAMPLE_ROWS, "AbiWord, the example's table")
    check(not any("#" in str(value) for _, value in items), "AbiWord: a marker is left: %s" % items)


def run_native(tools, source):
    """Each writer's template, and each document given as it is, fixed and filled side by side (a
    document's conversion takes seconds); each fixed template is saved again by LibreOffice and by
    AbiWord, as it is and with a word changed, fixed again and filled the same."""
    authored = [("%s-%s" % (writer, document), writer, document, template)
                for writer, document, template in author(tools, source)]
    writer_of = {name: writer for name, writer, _, _ in authored}

    def first_fix(case):
        name, writer, document, template = case
        before_fix(tools, writer, document, template)
        return name, document, fix(tools, name, template)

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        fixed = list(pool.map(first_fix, authored))
    first = {path for _, _, path in fixed}
    resaved = resave(tools, [(name, document, path) for name, document, path in fixed if document in EDITS])

    def fixed_and_filled(case):
        name, document, template = case
        origin = name.split("-lo-")[0].split("-abw-")[0]
        edit = EDITS[document] if name.endswith("-edit") else None
        again = template if template in first else fix(tools, name, template)
        return name, writer_of[origin], document, edit, fill(tools, source, document, again)

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        cases = list(pool.map(fixed_and_filled, fixed + resaved))
    read_back(tools, [report for *_, report in cases])
    return run_cases([(name.replace("-", " "),
                       lambda w=writer, d=document, e=edit, r=report, n="-abw-" not in name: check_report(w, d, r, e, n))
                      for name, writer, document, edit, report in cases])


def run_wine(tools, options):
    """vorrel-check.exe --fix under Wine writes what the native vorrel-check writes."""
    if not options.native_checker or not os.path.exists(options.native_checker):
        print("skipped: no native vorrel-check to compare with")
        return None
    lo = os.path.join(tools.work, "lo")
    os.makedirs(lo, exist_ok=True)
    documents = ("letter", "tables", "quirks")
    sources = [os.path.join(DOCUMENTS, d + ".fodt") for d in documents]
    tools.run_all([tools.soffice("profile-author", "rtf", lo, sources)])

    def same_fix(document):
        template = os.path.join(lo, document + ".rtf")
        native, windows = (os.path.join(tools.work, document + name) for name in ("-native.rtf", "-windows.rtf"))
        native_code, _ = tools.check_template(["--fix", template, native], os.path.abspath(options.native_checker))
        code, out = tools.check_template(["--fix", os.path.relpath(template, tools.work), os.path.basename(windows)],
                                         tools.checker, tools.wine)
        check(code == native_code == 0, "exit codes %d and %d:\n%s" % (code, native_code, out.decode("latin-1")))
        check(read(windows) == read(native), "the fixed templates differ")

    return run_cases([("vorrel-check.exe --fix " + document, lambda document=document: same_fix(document))
                      for document in documents])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--checker", required=True)
    parser.add_argument("--vorrel")
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine")
    parser.add_argument("--native-checker")
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    tools = Tools(options)
    try:
        failures = run_wine(tools, options) if options.wine else run_native(tools, os.path.abspath(options.source))
    except Failure as failure:
        print("FAIL %s" % failure)
        return 1
    if failures is None:
        return 77
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
