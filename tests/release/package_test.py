#!/usr/bin/env python3
"""Builds the release package of a build tree with CPack and checks it as a user gets it: the
native .deb (its control fields, what it installs where, its manual pages, changelog and
copyright, lintian's verdict, the tools run from an unpacked copy) or the Windows zip (what it
holds, each program's version resource and PE headers, the programs run under Wine from the
unpacked zip). The packaged vorrel fills the packaged example into the same bytes as the build's
own vorrel fills the project's. Either package is made twice and must come out the same, dated
by the last commit, with no path of the build in any file it ships."""

import argparse
import gzip
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import Failure, check  # noqa: E402
from manual_test import check_page  # noqa: E402

EXAMPLE = ["examples/data.txt", "examples/template.rtf"]  # as vorrel takes them; vorrel-check the other way
USER_DOCS = ["docs/user-guide.md", "docs/vorrel-check.md"] + EXAMPLE + ["examples/logo.png"]
DEB_DOCS = ["README", "copyright", "changelog.gz"] + USER_DOCS
ZIP_DOCS = ["README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "CHANGELOG.md", "docs/offset.md",
            "docs/offset-dialog.png"] + USER_DOCS
# What only the source tree has: a shipped document that names it points where the user has nothing.
SOURCE_TREE_WORDS = ["build/native", "build/win32", "build\\win32", "build/win64", "build\\win64", "scripts/", "cmake/wine-run", "cmake --preset"]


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
    """The package CPack makes as a user's --target package does, with no SOURCE_DATE_EPOCH given."""
    folder = tempfile.mkdtemp(dir=work)
    environment = {name: value for name, value in os.environ.items() if name != "SOURCE_DATE_EPOCH"}
    with tempfile.TemporaryFile() as out:
        result = subprocess.run([options.cpack, "--config", options.config, "-B", folder], env=environment,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        out.seek(0)
        check(result.returncode == 0, f"cpack: exit code {result.returncode}\n{out.read().decode('utf-8', 'replace')}")
    made = [name for name in os.listdir(folder) if name.endswith((".deb", ".zip"))]
    check(len(made) == 1, f"CPack made {made}")
    return os.path.join(folder, made[0])


def check_reproducible(options, package, work, made_at):
    """A second package, made later from the same build, is the same file."""
    time.sleep(max(0.0, made_at + 2.5 - time.time()))  # past the zip's two-second date steps
    again = make_package(options, work)
    with open(package, "rb") as first, open(again, "rb") as second:
        check(first.read() == second.read(), f"two runs of cpack made different packages: {package}, {again}")


def commit_date(options):
    """The last commit's date, the packages' date by default; None outside a git checkout."""
    code, text = run(["git", "-C", options.source, "log", "-1", "--format=%ct"])
    return int(text) if code == 0 and text.strip().isdigit() else None


def check_no_build_path(options, root):
    """No shipped file holds the path of the source tree or the build (compressed ones unpacked)."""
    paths = {os.path.abspath(path).encode() for path in (options.source, options.build)}
    for folder, _, names in os.walk(root):
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            if name.endswith(".gz"):
                data = gzip.decompress(data)
            held = [path.decode() for path in paths if path in data]
            check(not held, f"{os.path.relpath(os.path.join(folder, name), root)} holds the path {held}")


def check_shipped_docs(root):
    """The shipped documents name nothing that only the source tree has, and every page or picture
    that one links to is shipped beside it."""
    for folder, _, names in os.walk(root):
        for name in names:
            if not name.endswith((".md", ".txt")) or folder.endswith("examples"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            shown = os.path.relpath(path, root)
            named = [word for word in SOURCE_TREE_WORDS if word in text]
            check(not named, f"{shown} names what only the source tree has: {named}")
            for target in re.findall(r"\]\(([^)#:]+)(?:#[^)]*)?\)", text):
                check(os.path.exists(os.path.join(folder, target)), f"{shown} links to {target}, which is not shipped")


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


def check_deb(options, work):
    made_at = time.time()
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
    man = "usr/share/man/man1/"
    for name in ["usr/bin/vorrel", "usr/bin/vorrel-check"]:
        check(name in entries, f"{name} is not in the package")
        check(entries[name][0] == "-rwxr-xr-x" and entries[name][1] == "root/root", f"{name}: {entries[name][:2]}")
    for name in [doc + name for name in DEB_DOCS] + [man + "vorrel.1.gz", man + "vorrel-check.1.gz"]:
        check(name in entries, f"{name} is not in the package")
    check(doc + "docs/offset.md" not in entries, "the .deb ships the notes of offset.dll, which it does not hold")
    places = ("usr/bin/", doc, man, "usr/share/lintian/overrides/")
    strays = [name for name in entries if not name.startswith(places) and not any(p.startswith(name) for p in places)]
    check(not strays, f"installed outside {places}: {strays}")
    dates = {member.mtime for member in tarfile.open(fileobj=io.BytesIO(output_bytes(["dpkg-deb", "--fsys-tarfile", deb])))}
    expected = commit_date(options)
    check(expected is None or dates == {expected}, f"files dated {sorted(dates)}, not the last commit's {expected}")

    root = os.path.join(work, "root")
    output(["dpkg-deb", "-x", deb, root])
    for page in ["vorrel.1.gz", "vorrel-check.1.gz"]:
        check_page(os.path.join(root, man, page))
    check_changelog(options, os.path.join(root, doc, "changelog.gz"))
    check_copyright(options, os.path.join(root, doc, "copyright"))
    check_lintian(deb)
    check_tools(options, Tools(options, os.path.join(root, "usr/bin")), os.path.join(root, doc), work)
    check_shipped_docs(os.path.join(root, doc))
    check_no_build_path(options, root)
    check_reproducible(options, deb, work, made_at)


def output_bytes(command):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True)
    check(result.returncode == 0, f"{' '.join(command)}: exit code {result.returncode}")
    return result.stdout


def check_changelog(options, changelog):
    """changelog.gz is Debian's format of CHANGELOG.md: dpkg reads the same versions from it, the
    newest the package's own."""
    plain = os.path.join(os.path.dirname(changelog), "changelog")
    with open(plain, "wb") as f:
        f.write(gzip.decompress(open(changelog, "rb").read()))
    versions = output(["dpkg-parsechangelog", "-l", plain, "--format", "rfc822", "--all", "-S", "Version"]).split()
    os.remove(plain)
    with open(os.path.join(options.source, "CHANGELOG.md"), encoding="utf-8") as f:
        expected = re.findall(r"^## (\S+) \(", f.read(), re.MULTILINE)
    check(versions == expected and versions[0] == options.version, f"changelog.gz: {versions}, CHANGELOG.md: {expected}")


def check_copyright(options, copyright_file):
    """The copyright file is machine-readable and states the licence of LICENSE."""
    with open(copyright_file, encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(options.source, "LICENSE"), encoding="utf-8") as f:
        license_lines = f.read().splitlines()
    check(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
          "copyright is not in Debian's machine-readable format")
    holder = license_lines[2].removeprefix("Copyright (c) ")
    check(f"\nFiles: *\nCopyright: {holder}\nLicense: Expat\n" in text, f"copyright: {text[:300]}")
    body = [line[1:] for line in text.split("License: Expat\n", 1)[1].splitlines()]
    check([line for line in body if line != "."] == [line for line in license_lines[4:] if line],
          "copyright does not hold the licence text of LICENSE")


def check_lintian(deb):
    """lintian, pedantic, finds no error and no warning, and no lack of hardening."""
    code, text = run(["lintian", "--pedantic", "--info", "--display-experimental", deb])
    tags = [line for line in text.splitlines() if re.match(r"[EWIPX]: ", line)]
    bad = [line for line in tags if line.startswith(("E:", "W:")) or "hardening" in line]
    check(code == 0 and not bad, f"lintian: exit code {code}\n" + "\n".join(bad or tags))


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


def pe_versions(path):
    """The operating system and subsystem versions of a PE file's optional header, as "6.0"."""
    with open(path, "rb") as f:
        data = f.read(4096)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[header:header + 4] == b"PE\0\0", f"{path} is not a PE file")
    optional = header + 24  # after the signature and the file header
    system = struct.unpack_from("<HH", data, optional + 40)
    subsystem = struct.unpack_from("<HH", data, optional + 48)
    return "%d.%d" % system, "%d.%d" % subsystem


def check_zip(options, work):
    made_at = time.time()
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
    for name in list(programs) + ZIP_DOCS + host_files:
        check(os.path.isfile(os.path.join(root, name)), f"{name} is not in the zip")
    # Every program and the DLL are of the zip's architecture: the machine field of the PE header.
    machine = {"win32": 0x14C, "win64": 0x8664}[options.arch]
    for name in programs:
        with open(os.path.join(root, name), "rb") as f:
            image = f.read(4096)
        pe = int.from_bytes(image[0x3C:0x40], "little")
        found = int.from_bytes(image[pe + 4:pe + 6], "little")
        check(image[pe:pe + 4] == b"PE\0\0" and found == machine, f"{name}: machine {found:#x}, not {machine:#x}")
    with open(os.path.join(options.source, "LICENSE"), encoding="utf-8") as f:
        license_text = f.read()
    with open(os.path.join(root, "LICENSE.txt"), encoding="utf-8") as f:
        check(f.read() == license_text, "LICENSE.txt is not the project's LICENSE")
    copyright_line = license_text.splitlines()[2]

    for name, target in programs.items():
        text = output([options.wine, options.version_info, name], cwd=root)
        info = dict(line.split("=", 1) for line in text.splitlines())
        expected = {"Version": options.version + ".0", "FileVersion": options.version,
                    "ProductVersion": options.version, "ProductName": "vorrel and offset",
                    "InternalName": target, "OriginalFilename": name, "CompanyName": "the vorrel authors",
                    "LegalCopyright": copyright_line + ", MIT License"}
        for key, value in expected.items():
            check(info.get(key) == value, f"{name}: {key} is {info.get(key)!r}, not {value!r}")
        check(info.get("FileDescription"), f"{name} has no FileDescription")
        # GetTickCount64, which the threads runtime calls, is there from Windows 6.0 (Vista) on.
        versions = pe_versions(os.path.join(root, name))
        check(versions == ("6.0", "6.0"), f"{name}: system and subsystem versions {versions}, not 6.0")

    check_tools(options, Tools(options, root), root, work)
    check_shipped_docs(root)
    check_no_build_path(options, root)
    check_reproducible(options, package, work, made_at)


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
