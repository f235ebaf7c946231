#!/usr/bin/env python3
"""End-to-end runs of the built vorrel and vorrel-check (natively, or the .exe files under Wine)
that something else disturbs: another user's links in the report's folder parts, files that
appear at the report's name or take its place while it is written, the report's folder renamed
meanwhile, inputs named like temporaries, links named like temporaries, limits and signals, a FAT
file system through FUSE, and the reason vorrel-check gives for each file it cannot read or
write. Every case checks the whole folder afterwards."""

import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

import vorrel_e2e as e2e
import vorrel_files as vf

NAME_DATA = e2e.NAME_DATA
NAME_TEMPLATE = e2e.NAME_TEMPLATE
NAME_REPORT = e2e.NAME_REPORT
OLD = e2e.OLD
INPUTS = vf.INPUTS
INTRUDER = b"put here by someone else"
# A user who exists nowhere but in these tests: an id is all the kernel needs.
STRANGER = 12345


def report_name(v, place):
    return v.local(place + v.sep + "report.rtf" if place else "report.rtf")


def stopped(f, folder, place="", old=OLD, program=None):
    """Starts a run writing place/report.rtf (with old bytes there at the start, or none) and
    stops it (SIGSTOP) once its temporary shows; the run, the temporary's name and the report the
    run makes. Larger templates are tried until a run is caught writing. With program (vorrel-
    check), it runs program --fix template.rtf place/report.rtf instead."""
    v = f.v
    command = [program, "--fix"] if program else [v.program, "data.txt"]
    where = os.path.join(folder, place)
    for size in (32, 64, 128):
        template = rb"{\rtf1 " + b"x" * (size << 20) + rb" #NAME#}"
        vf.put(folder, {"data.txt": NAME_DATA, "template.rtf": template})
        os.makedirs(where, exist_ok=True)
        if old is not None:
            vf.put(where, {"report.rtf": old})
        run = subprocess.Popen(v._launch(command + ["template.rtf", report_name(v, place)]), cwd=folder,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while run.poll() is None:
            for name in os.listdir(where):
                if f.temporary(name):
                    os.kill(run.pid, signal.SIGSTOP)
                    if os.path.exists(os.path.join(where, name)):
                        return run, name, template.replace(b"#NAME#", b"John")
                    os.kill(run.pid, signal.SIGCONT)
        run.wait()
        shutil.rmtree(folder)
        os.makedirs(folder)
    raise e2e.Failure("no run was caught while writing")


def go_on(run):
    os.kill(run.pid, signal.SIGCONT)
    e2e.check(run.wait(timeout=300) == 0, f"exit code {run.returncode}")


def inputs_of(report):
    return {"data.txt": NAME_DATA, "template.rtf": report.replace(b"John", b"#NAME#")}


def meanwhile_cases(f):
    """The last step replaces only what was at the report's name at the start."""
    v = f.v

    def appears(folder):
        run, _, report = stopped(f, folder, old=None)
        vf.put(folder, {"report.rtf": INTRUDER})
        os.chmod(os.path.join(folder, "report.rtf"), 0o444)
        go_on(run)
        vf.expect_entries(folder, {**inputs_of(report), "report.rtf": INTRUDER})
    f.case("a read-only file that appears at a new report's name meanwhile is kept", appears)

    def swapped(folder):
        run, _, report = stopped(f, folder)
        os.remove(os.path.join(folder, "report.rtf"))
        vf.put(folder, {"report.rtf": INTRUDER})
        go_on(run)
        vf.expect_entries(folder, {**inputs_of(report), "report.rtf": INTRUDER})
    f.case("a file put in the old report's place meanwhile is kept", swapped)

    if v.windows:
        # Wine lets a folder holding an open file be renamed, and its handles keep the old path:
        # real Windows refuses the rename. The guide says so; nothing to replay here.
        return

    def renamed(folder):
        run, _, report = stopped(f, folder, place="out")
        os.rename(os.path.join(folder, "out"), os.path.join(folder, "moved"))
        go_on(run)
        vf.expect_entries(folder, {**inputs_of(report), "moved": "folder", os.path.join("moved", "report.rtf"): report})
    f.case("a report's folder renamed meanwhile gets the report and no temporary", renamed)


def leftover_cases(f, checker):
    """Nothing but a run's own kind of leftover is removed: not an input, not through a link."""
    v = f.v
    prefix = "" if v.windows else "."
    look_alike = prefix + "~vorrel5-5.tmp"

    def input_named_so(folder):
        vf.put(folder, {"data.txt": NAME_DATA, look_alike: NAME_TEMPLATE})
        vf.age(folder, look_alike)
        f.run(folder, arguments=["data.txt", look_alike])
        vf.expect_entries(folder, {"data.txt": NAME_DATA, look_alike: NAME_TEMPLATE, "report.rtf": NAME_REPORT})
    f.case("a template named like a stale temporary is read and kept", input_named_so)

    def fixed_in_place(folder):
        vf.put(folder, {look_alike: NAME_TEMPLATE})
        vf.age(folder, look_alike)
        code, _, err = check_run(f, folder, ["--fix", look_alike, v.local(look_alike)])
        e2e.check(code == 0, f"exit code {code}: {err!r}")
        vf.expect_entries(folder, {look_alike: NAME_TEMPLATE})
    if checker:
        f.case("vorrel-check --fix of a template named like a temporary onto itself keeps it", fixed_in_place)

    def link_named_so(program):
        def action(folder):
            elsewhere = os.path.join(folder, "elsewhere")
            vf.put(folder, {**INPUTS, os.path.join("elsewhere", "precious.rtf"): OLD})
            os.symlink(os.path.join(elsewhere, "precious.rtf"), os.path.join(folder, prefix + "~vorrel1-1.tmp"))
            vf.age(elsewhere, "precious.rtf")
            os.utime(os.path.join(folder, prefix + "~vorrel1-1.tmp"), (0, 0), follow_symlinks=False)
            if program == "vorrel":
                f.run(folder)
                made = {"report.rtf": NAME_REPORT}
            else:
                code, _, err = check_run(f, folder, ["--fix", "template.rtf", v.local("fixed.rtf")])
                e2e.check(code == 0, f"exit code {code}: {err!r}")
                made = {"fixed.rtf": NAME_TEMPLATE}
            vf.expect_entries(folder, {**INPUTS, **made, "elsewhere": "folder",
                                       os.path.join("elsewhere", "precious.rtf"): OLD,
                                       prefix + "~vorrel1-1.tmp": ("link", os.path.join(elsewhere, "precious.rtf"))})
        return action
    f.case("a stale link named like a temporary keeps its file (vorrel)", link_named_so("vorrel"))
    if checker:
        f.case("a stale link named like a temporary keeps its file (vorrel-check --fix)", link_named_so("check"))


def folder_link_cases(f, checker):
    """Natively every folder part of the report's name is walked as the last part is: a link in
    a sticky world-writable folder is followed only when it is ours or the folder owner's, and
    ".." after a link leads from where the link led."""
    v = f.v
    if v.windows:
        return

    def dot_dot(folder):
        vf.put(folder, {**INPUTS, os.path.join("out", "report.rtf"): OLD})
        os.makedirs(os.path.join(folder, "out", "deep"))
        os.symlink(os.path.join("out", "deep"), os.path.join(folder, "via"))
        f.run(folder, os.path.join("via", "..", "report.rtf"))
        vf.expect_entries(folder, {**INPUTS, "out": "folder", os.path.join("out", "deep"): "folder",
                                   os.path.join("out", "report.rtf"): NAME_REPORT, "via": ("link", "out/deep")})
    f.case('".." after a folder link leads from where the link led', dot_dot)

    def dangling_through_folder_link(folder):
        vf.put(folder, INPUTS)
        os.makedirs(os.path.join(folder, "real"))
        os.symlink("real", os.path.join(folder, "sub"))
        os.symlink(os.path.join("sub", "missing.rtf"), os.path.join(folder, "report.rtf"))
        f.run(folder)
        vf.expect_entries(folder, {**INPUTS, "real": "folder", "sub": ("link", "real"),
                                   "report.rtf": ("link", "sub/missing.rtf")})
    f.case("a dangling link whose way leads through a folder link is refused", dangling_through_folder_link)

    if not vf.as_root():
        f.skipped.append("folder links in a sticky shared folder (not root)")
        return

    def sticky(program, owner, followed):
        def action(folder):
            victim = os.path.join(folder, "victim")
            vf.put(folder, {**INPUTS, os.path.join("victim", "v.rtf"): OLD})
            shared = os.path.join(folder, "shared")
            os.makedirs(shared)
            os.chmod(shared, 0o1777)
            os.symlink(victim, os.path.join(shared, "mid"))
            os.lchown(os.path.join(shared, "mid"), owner, owner)
            name = os.path.join("shared", "mid", "v.rtf")
            if program == "vorrel":
                f.run(folder, name)
                written = NAME_REPORT
            else:
                code, _, err = check_run(f, folder, ["--fix", "template.rtf", name])
                e2e.check(code == (0 if followed else 2), f"exit code {code}: {err!r}")
                e2e.check(followed or b"sticky folder" in err, f"message {err!r}")
                written = NAME_TEMPLATE
            vf.expect_entries(folder, {**INPUTS, "victim": "folder", os.path.join("victim", "v.rtf"):
                                       written if followed else OLD, "shared": "folder",
                                       os.path.join("shared", "mid"): ("link", victim)})
        return action
    f.case("another user's folder link in a sticky shared folder is not followed", sticky("vorrel", STRANGER, False))
    f.case("our own folder link in a sticky shared folder is followed", sticky("vorrel", 0, True))
    if checker:
        f.case("vorrel-check --fix follows no other user's folder link in a sticky shared folder",
               sticky("check", STRANGER, False))


def limit_cases(f, checker):
    """Natively: past the file size limit the write fails as on a full disk; the CPU limit's
    SIGXCPU and Ctrl+\\'s SIGQUIT remove the temporary as SIGTERM does (vorrel_files.py)."""
    v = f.v
    if v.windows:
        return
    template = rb"{\rtf1 " + b"x" * (4 << 20) + rb" #NAME#}"
    limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))  # noqa: E731

    def vorrel_limited(folder):
        vf.put(folder, {"data.txt": NAME_DATA, "template.rtf": template, "report.rtf": OLD})
        result = subprocess.run([v.program, "data.txt", "template.rtf", "./report.rtf"], cwd=folder,
                                preexec_fn=limit, capture_output=True, stdin=subprocess.DEVNULL)
        e2e.check(result.returncode == 0 and result.stderr == b"", f"exit code {result.returncode}")
        vf.expect_entries(folder, {"data.txt": NAME_DATA, "template.rtf": template, "report.rtf": OLD})
    f.case("a report past the file size limit leaves the old one and no temporary", vorrel_limited)

    def check_limited(folder):
        vf.put(folder, {"template.rtf": template})
        result = subprocess.run([checker, "--fix", "template.rtf", "./fixed.rtf"], cwd=folder, preexec_fn=limit,
                                capture_output=True, stdin=subprocess.DEVNULL)
        e2e.check(result.returncode == 2 and b"File too large" in result.stderr,
                  f"exit code {result.returncode}: {result.stderr!r}")
        vf.expect_entries(folder, {"template.rtf": template})
    if checker:
        f.case("vorrel-check --fix past the file size limit says so and leaves nothing", check_limited)


def fat_cases(f, work):
    """A FAT file system through FUSE keeps no modes or owners and refuses RENAME_NOREPLACE: the
    report is written all the same."""
    v = f.v
    if v.windows:
        return
    missing = [tool for tool in ("fusefat", "mkfs.vfat", "fusermount") if shutil.which(tool) is None]
    if missing or not os.path.exists("/dev/fuse"):
        f.skipped.append(f"FAT through FUSE ({', '.join(missing) or 'no /dev/fuse'})")
        return
    image = os.path.join(work, "fat.img")
    mount = tempfile.mkdtemp(prefix="vorrel-fat-")
    with open(image, "wb") as out:
        out.truncate(16 << 20)
    subprocess.run(["mkfs.vfat", image], check=True, capture_output=True)
    mounted = subprocess.run(["fusefat", "-o", "rw+", image, mount], capture_output=True)
    if mounted.returncode != 0:
        f.skipped.append(f"FAT through FUSE (fusefat: {mounted.stderr.decode(errors='replace').strip()})")
        os.rmdir(mount)
        return
    try:
        def action(folder):
            vf.put(mount, INPUTS)
            f.run(mount)
            vf.expect_entries(mount, {**INPUTS, "report.rtf": NAME_REPORT})
            vf.put(mount, {"report.rtf": OLD})
            f.run(mount)
            vf.expect_entries(mount, {**INPUTS, "report.rtf": NAME_REPORT})
        f.case("on FAT through FUSE a new report is written and an old one replaced", action)
    finally:
        subprocess.run(["fusermount", "-u", mount], check=False)
        os.rmdir(mount)


def console_stop_cases(f):
    """Windows: Ctrl+C to vorrel-check --fix removes its temporary and the exit code says the run
    was stopped (STATUS_CONTROL_C_EXIT, of which a Unix parent sees the low byte). Wine hands a
    Windows program SIGINT as Ctrl+C; SIGTERM and SIGHUP end it before any of its code runs."""
    if not f.v.windows or not f.checker:
        return

    def action(folder):
        run, _, _ = stopped(f, folder, old=None, program=f.checker)
        os.kill(run.pid, signal.SIGINT)
        os.kill(run.pid, signal.SIGCONT)
        e2e.check(run.wait(timeout=120) == 0xC000013A & 0xFF, f"exit code {run.returncode}")
        vf.expect_entries(folder, {"data.txt": NAME_DATA, "template.rtf": vf.entries(folder)["template.rtf"]})
    f.case("Ctrl+C to vorrel-check --fix removes its temporary and ends it as stopped", action)


def check_run(f, folder, arguments, user=()):
    result = subprocess.run(list(user) + f.v._launch([f.checker] + arguments), cwd=folder, capture_output=True,
                            stdin=subprocess.DEVNULL, timeout=120)
    return result.returncode, result.stdout, result.stderr


def reason_cases(f):
    """vorrel-check names why it cannot read or write a file: what the system said, or what it
    refused on its own, one wording per cause."""
    v = f.v
    missing = b'the system says "' + (b"File not found" if v.windows else b"No such file or directory")
    cases = [
        ("a missing template", {}, ["missing.rtf"], missing),
        ("a template that is a folder", {"sub/t.rtf": NAME_TEMPLATE}, ["sub"], b"it is a folder"),
        ("a long name with ?", {}, ["\\\\?\\Z:\\t.rtf" if v.windows else "what?.rtf"], b'holds "*" or "?"'),
        ("a FIXED in a missing folder", {}, ["--fix", "template.rtf", v.local("none" + v.sep + "fixed.rtf")],
         b'the system says "'),
        ("a read-only FIXED", {"fixed.rtf": OLD}, ["--fix", "template.rtf", v.local("fixed.rtf")], b"is read-only"),
        ("a template past 2 GiB", {}, ["huge.rtf"], b"bytes, the most vorrel takes"),
    ]
    if not v.windows:
        cases += [
            ("a FIXED that is a dangling link", {}, ["--fix", "template.rtf", "./dangling.rtf"],
             b"symbolic link whose file is missing"),
            ("a FIXED that is a device", {}, ["--fix", "template.rtf", "/dev/null"], b"device, a pipe or a socket"),
        ]
    for name, files, arguments, reason in cases:
        def action(folder, files=files, arguments=arguments, reason=reason):
            vf.put(folder, {"template.rtf": NAME_TEMPLATE, **files})
            if "fixed.rtf" in files:
                os.chmod(os.path.join(folder, "fixed.rtf"), 0o444)
            if "dangling" in " ".join(arguments):
                os.symlink("nowhere.rtf", os.path.join(folder, "dangling.rtf"))
            before = vf.entries(folder)
            huge = os.path.join(folder, "huge.rtf")
            if "huge.rtf" in arguments:
                with open(huge, "wb") as out:
                    out.truncate(3 << 30)  # sparse: no disk space taken, and never read here
            code, out, err = check_run(f, folder, arguments)
            if os.path.exists(huge):
                os.remove(huge)
            e2e.check(code == 2 and out == b"" and reason in err, f"exit code {code}: {err!r}")
            vf.expect_entries(folder, before)
        f.case(f"vorrel-check's reason: {name}", action)

    user = e2e.unprivileged_user()
    if v.windows or not user:
        f.skipped.append("a read-only folder's reason (no user whom permissions bind)")
        return

    def read_only_folder(folder):
        vf.put(folder, {"template.rtf": NAME_TEMPLATE})
        os.chmod(f.s.root, 0o755)
        os.chmod(folder, 0o555)
        code, _, err = check_run(f, folder, ["--fix", "template.rtf", "./fixed.rtf"], user)
        e2e.check(code == 2 and b'the system says "Permission denied"' in err, f"exit code {code}: {err!r}")
        vf.expect_entries(folder, {"template.rtf": NAME_TEMPLATE})
    f.case("vorrel-check's reason: a FIXED in a folder that may not be written", read_only_folder)


def main():
    options, root, suite, f = vf.files_suite(__doc__, "disturbed")
    f.checker = os.path.abspath(options.checker) if options.checker else None
    meanwhile_cases(f)
    leftover_cases(f, f.checker)
    folder_link_cases(f, f.checker)
    limit_cases(f, f.checker)
    fat_cases(f, root)
    console_stop_cases(f)
    if f.checker:
        reason_cases(f)
    for what in f.skipped:
        print("skipped:", what)
    return suite.finish(root)


if __name__ == "__main__":
    sys.exit(main())
