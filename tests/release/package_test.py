#!/usr/bin/env python3
"""Builds the release package of a build tree with CPack and checks it as a user gets it: the
native .deb (its control fields, what it installs where, the tools run from an unpacked copy)
or the Windows zip (what it holds, each program's version resource, the programs run under
Wine from the unpacked zip). The packaged vorrel fills the packaged example into the same
bytes as the build's own vorrel fills the project's."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import Failure, check  # noqa: E402

EXAMPLE = ["examples/data.txt", "examples/template.rtf"]  # as vorrel takes them; vorrel-check the other way
DOCS = ["README.md", "docs/user-guide.md", "docs/vorrel-check.md"] + EXAMPLE + ["examples/logo.png"]


def run(command, cwd=None):
    """Exit code and output of a command. Output goes to a file, not a pipe: a Wine server
    started by the command would hold a pipe open."""
    with tempfile.TemporaryFile() as out:
        result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        out.seek(0)
        return result.returncode, out.read().replace(b"\r\n", b"\n").decode("utf-8", "replace")


def output(command, cwd=None):
    code, text = run(command, cwd)
    check(code == 0, f"{' '.join(command)}: exit code {code}\n{text}")
    return text


def make_package(options, work):
    output([options.cpack, "--config", options.config, "-B", work])
    made = [name for name in os.listdir(work) if name.endswith((".deb", ".zip"))]
    check(len(made) == 1, f"CPack made {made}")
    return os.path.join(work, made[0])


class Tools:
    """Runs vorrel and vorrel-check from a folder, natively or under Wine."""

    def __init__(self, options, folder):
        self.wine = [options.wine] if options.wine else []
        self.suffix = ".exe" if options.wine else ""
        self.folder = folder

    def command(self, name, arguments):
        return self.wine + [os.path.join(self.folder, name + self.suffix)] + arguments

    def report(self, example_root, work):
        """What vorrel makes of the example, run from the folder its data file names the picture from."""
        report = os.path.join(work, "report.rtf")
        name = "Z:" + report.replace("/", "\\") if self.wine else report
        output(self.command("vorrel", EXAMPLE + [name]), cwd=example_root)
        check(os.path.exists(report), f"vorrel wrote no report from {example_root}")
        with open(report, "rb") as f:
            return f.read()


def check_tools(options, packaged, docs_root, work):
    """The packaged tools run: vorrel-check knows its version and finds nothing wrong with the
    packaged example, and vorrel fills it as the build's own vorrel fills the project's."""
    version = output(packaged.command("vorrel-check", ["--version"]))
    check(version == f"vorrel-check {options.version}\n", f"vorrel-check --version printed {version!r}")
    code, text = run(packaged.command("vorrel-check", EXAMPLE[::-1]), cwd=docs_root)
    check(code == 0, f"vorrel-check on the packaged example: exit code {code}\n{text}")

    built = Tools(options, options.build).report(options.source, tempfile.mkdtemp(dir=work))
    check(packaged.report(docs_root, tempfile.mkdtemp(dir=work)) == built,
          "the packaged vorrel fills the packaged example differently from the build's vorrel")


def check_links(docs_root):
    """Every page and picture of docs/ that the packaged README links to is packaged beside it
    (its links into the source tree, for developers, lead out of the package)."""
    with open(os.path.join(docs_root, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    for target in re.findall(r"\]\((docs/[^)#]+)(?:#[^)]*)?\)", readme):
        check(os.path.exists(os.path.join(docs_root, target)), f"README.md links to {target}, which is not packaged")


def check_deb(options, work):
    deb = make_package(options, work)
    fields = {}
    for field in ["Package", "Version", "Architecture", "Maintainer", "Section", "Depends", "Description"]:
        fields[field] = output(["dpkg-deb", "-f", deb, field]).strip()
    check(fields["Package"] == "vorrel" and fields["Version"] == options.version, f"control fields {fields}")
    architecture = output(["dpkg", "--print-architecture"]).strip()
    check(fields["Architecture"] == architecture, f"Architecture {fields['Architecture']}, not {architecture}")
    check(re.fullmatch(r".+ <[^@ ]+@[^@ ]+>", fields["Maintainer"]), f"Maintainer {fields['Maintainer']!r}")
    check(len(fields["Description"].splitlines()) > 1, f"Description without a long part: {fields['Description']!r}")
    check_depends(fields["Depends"])

    listing = output(["dpkg-deb", "-c", deb]).splitlines()
    entries = {line.split()[-1].removeprefix("./"): line.split() for line in listing}
    doc = "usr/share/doc/vorrel/"
    for name in ["usr/bin/vorrel", "usr/bin/vorrel-check"]:
        check(name in entries, f"{name} is not in the package")
        check(entries[name][0] == "-rwxr-xr-x" and entries[name][1] == "root/root", f"{name}: {entries[name][:2]}")
    for name in DOCS:
        check(doc + name in entries, f"{doc + name} is not in the package")
    strays = [name for name in entries if not name.startswith(("usr/bin/", doc)) and not doc.startswith(name)]
    check(not strays, f"installed outside usr/bin and {doc}: {strays}")

    root = os.path.join(work, "root")
    output(["dpkg-deb", "-x", deb, root])
    check_tools(options, Tools(options, os.path.join(root, "usr/bin")), os.path.join(root, doc), work)
    check_links(os.path.join(root, doc))


def check_depends(depends):
    """Depends names the C and C++ runtimes, and this machine, where the tools ran, satisfies it."""
    needed = {}
    for item in depends.split(","):
        match = re.fullmatch(r"\s*([a-z0-9.+-]+)(?:\s*\((>=)\s*([^)]+)\))?\s*", item)
        check(match, f"Depends item {item!r} is not a plain package with an optional (>= version)")
        needed[match.group(1)] = match.group(3)
    check({"libc6", "libstdc++6", "libgcc-s1"} <= needed.keys(), f"Depends: {depends}")
    for package, version in needed.items():
        code, installed = run(["dpkg-query", "-W", "-f=${Version}", package])
        check(code == 0, f"{package} of Depends is not installed here")
        if version:
            check(run(["dpkg", "--compare-versions", installed, "ge", version])[0] == 0,
                  f"{package} {installed} here, the package asks for {version}")


def check_zip(options, work):
    package = make_package(options, work)
    check(os.path.basename(package) == f"vorrel-{options.version}-{options.arch}.zip", f"zip named {package}")
    with zipfile.ZipFile(package) as archive:
        names = archive.namelist()
        top = os.path.commonpath(names)
        archive.extractall(work)
    root = os.path.join(work, top)
    programs = {"vorrel.exe": "vorrel", "vorrel-check.exe": "vorrel-check", "offset.dll": "offset",
                "offset-demo.exe": "offset-demo"}
    # These must be there, among them what hosts of the DLL build against.
    host_files = ["include/offset.h", "lib/liboffset.dll.a", "lib/offset.lib", "lib/offset.def"]
    for name in list(programs) + DOCS + ["docs/offset.md"] + host_files:
        check(os.path.isfile(os.path.join(root, name)), f"{name} is not in the zip")
    # Every program and the DLL are of the zip's architecture: the machine field of the PE header.
    machine = {"win32": 0x14C, "win64": 0x8664}[options.arch]
    for name in programs:
        with open(os.path.join(root, name), "rb") as f:
            image = f.read(4096)
        pe = int.from_bytes(image[0x3C:0x40], "little")
        found = int.from_bytes(image[pe + 4:pe + 6], "little")
        check(image[pe:pe + 4] == b"PE\0\0" and found == machine, f"{name}: machine {found:#x}, not {machine:#x}")

    for name, target in programs.items():
        text = output([options.wine, options.version_info, name], cwd=root)
        info = dict(line.split("=", 1) for line in text.splitlines())
        expected = {"Version": options.version + ".0", "FileVersion": options.version,
                    "ProductVersion": options.version, "ProductName": "vorrel and offset",
                    "InternalName": target, "OriginalFilename": name}
        for key, value in expected.items():
            check(info.get(key) == value, f"{name}: {key} is {info.get(key)!r}, not {value!r}")
        check(info.get("FileDescription"), f"{name} has no FileDescription")

    check_tools(options, Tools(options, root), root, work)
    check_links(root)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True, help="the build tree's CPackConfig.cmake")
    parser.add_argument("--build", required=True, help="the build tree, where its own vorrel is")
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine", help="the Windows zip, run under this wrapper")
    parser.add_argument("--version-info", help="version_info.exe, which reads a version resource")
    parser.add_argument("--arch", choices=["win32", "win64"], help="the Windows zip's architecture")
    options = parser.parse_args()
    os.makedirs(options.work, exist_ok=True)
    work = tempfile.mkdtemp(dir=options.work)
    try:
        (check_zip if options.wine else check_deb)(options, work)
        print("ok   " + ("zip" if options.wine else "deb"))
        return 0
    except Failure as failure:
        print(f"FAIL {failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
