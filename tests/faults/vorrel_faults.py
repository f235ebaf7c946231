#!/usr/bin/env python3
"""Whole vorrel runs under injected faults, natively or vorrel.exe under Wine: a disk that
fills up (a small tmpfs where one can be mounted, and a file-size limit everywhere), and,
natively, a small address space swept from the least a run can start in to more than it
needs. The old report keeps every byte or the report is complete, and no file is left over.
The case folders and their checks are those of the end-to-end tests (tests/report)."""

import argparse
import contextlib
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "report"))
import vorrel_e2e as e2e  # noqa: E402
from rtf_text import picture_group  # noqa: E402 (tests/support: vorrel_e2e's path)

OLD = e2e.OLD
# A picture too large for a disk of 256 KiB once it is written twice as hex.
PICTURE = random.Random(5).randbytes(100 * 1024)
TEMPLATE = rb"{\rtf1 {\rtlch\f0 \fs20 Dear #NAME#}\par {\rtlch\f0 \fs20 #PICTURElogo#}\par {\rtlch\f0 #PICTURElogo#}}"


def group(picture):
    """The picture's group and the brace that closed its marker's group."""
    return picture_group(picture) + b"}"


def report(name, picture):
    """The report of TEMPLATE for NAME:name (None: not filled) and the picture (None: not embedded)."""
    text = TEMPLATE if name is None else TEMPLATE.replace(b"#NAME#", name)
    if picture is not None:
        text = (text.replace(rb"\fs20 #PICTURElogo#}", group(picture))
                .replace(rb"{\rtlch\f0 #PICTURElogo#}", rb"{\rtlch" + group(picture)))
    return text


def data(v, picture_path):
    path = v.windows_path(picture_path) if v.windows else picture_path
    return e2e.lines(b"NAME:John", b"PICTURE:logo:" + path.encode())


# The write fails once the file passes this size; SIGXFSZ is ignored so that the write reports it.
FILE_SIZE_LIMIT = ["prlimit", "--fsize=65536", "--", "sh", "-c", 'trap "" XFSZ; exec "$@"', "sh"]


@contextlib.contextmanager
def small_disk(path, size):
    """A tmpfs of that size mounted at path for the block, or None where none can be mounted."""
    os.makedirs(path)
    mounted = os.geteuid() == 0 and subprocess.run(
        ["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", path], capture_output=True).returncode == 0
    try:
        yield path if mounted else None
    finally:
        if mounted:
            subprocess.run(["umount", path], check=True)


def full_disk_cases(s, pictures):
    v = s.v
    picture = os.path.join(pictures, "logo.png")
    inputs = {"data.txt": data(v, picture), "template.rtf": TEMPLATE}
    arguments = ["data.txt", "template.rtf", v.local("report.rtf")]

    for name, files in [("a full disk leaves the old report as it was", {**inputs, "report.rtf": OLD}),
                        ("a full disk leaves no report and no temporary file", inputs)]:
        s.case("file size limit: " + name, files, lambda folder: v.run(folder, arguments, FILE_SIZE_LIMIT), {})

    with small_disk(os.path.join(s.root, "small-disk"), "256k") as disk:
        if disk is None:
            print("note: no tmpfs can be mounted here; the full disk is the file size limit alone")
            return
        for name, files in [("a full disk leaves the old report as it was", {**inputs, "report.rtf": OLD}),
                            ("a full disk leaves no report and no temporary file", inputs)]:
            def action(folder, files=files):
                # The case runs on the small disk, emptied first; the case folder stays as made.
                for entry in os.listdir(disk):
                    os.remove(os.path.join(disk, entry))
                for file, content in files.items():
                    with open(os.path.join(disk, file), "wb") as f:
                        f.write(content)
                v.run(disk, arguments)
                e2e.expect_folder(disk, files)
            s.case("tmpfs: " + name, files, action, {})


def address_space_cases(s, pictures):
    """Natively: the run in address spaces from the smallest it starts in up to one it fits in."""
    v = s.v
    picture = os.path.join(pictures, "large.png")
    large = random.Random(7).randbytes(4 * 1024 * 1024)
    with open(picture, "wb") as f:
        f.write(large)
    files = {"data.txt": data(v, picture), "template.rtf": TEMPLATE, "report.rtf": OLD}
    arguments = ["data.txt", "template.rtf", v.local("report.rtf")]
    outcomes = {OLD: "not written", report(b"John", large): "complete", report(b"John", None): "no picture",
                report(None, None): "nothing filled", report(None, large): "no name"}

    def limited(mib):
        return ["prlimit", f"--as={mib * 1024 * 1024}", "--"]

    # The smallest space in which the program starts and ends on its own with no arguments.
    start = next((mib for mib in range(4, 200) if subprocess.run(
        limited(mib) + [v.program], capture_output=True).returncode == 0), None)
    e2e.check(start is not None, "vorrel does not start in 200 MiB")
    seen = []
    for mib in range(start, start + 100, 2):
        def action(folder, mib=mib):
            v.run(folder, arguments, limited(mib))
            with open(os.path.join(folder, "report.rtf"), "rb") as f:
                found = f.read()
            e2e.check(found in outcomes, f"in {mib} MiB the report is damaged ({len(found)} bytes)")
            seen.append(outcomes[found])
            return {"report.rtf": found}
        s.case(f"address space of {mib} MiB", files, action, {})
        if seen[-3:] == ["complete"] * 3:
            break
    print(f"address space from {start} MiB: " + ", ".join(f"{seen.count(o)} {o}" for o in dict.fromkeys(seen)))
    # The picture must have failed at some limits and fitted at others, or the sweep tested nothing.
    s.count += 1
    if not {"no picture", "complete"} <= set(seen):
        s.failures.append(f"the sweep did not reach both a failed and a whole picture: {sorted(set(seen))}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--vorrel", required=True)
    parser.add_argument("--holder", required=True)
    parser.add_argument("--work", required=True, help="a folder for the case folders, emptied first")
    parser.add_argument("--wine", help="run the Windows programs through this wrapper")
    parser.add_argument("--no-address-limit", action="store_true",
                        help="skip the address space sweep (sanitizers reserve more than any limit)")
    options = parser.parse_args()

    root = os.path.abspath(options.work)
    # A run that was killed may have left its small disk mounted.
    if os.path.ismount(os.path.join(root, "cases", "small-disk")):
        subprocess.run(["umount", os.path.join(root, "cases", "small-disk")], check=True)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    pictures = os.path.join(root, "pictures")
    os.makedirs(pictures)
    with open(os.path.join(pictures, "logo.png"), "wb") as f:
        f.write(PICTURE)
    suite = e2e.Suite(e2e.Vorrel(options), os.path.join(root, "cases"))
    os.makedirs(suite.root)

    full_disk_cases(suite, pictures)
    if not suite.v.windows and not options.no_address_limit:
        address_space_cases(suite, pictures)

    return suite.finish(root)


if __name__ == "__main__":
    sys.exit(main())
