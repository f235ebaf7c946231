#!/usr/bin/env python3
"""End-to-end runs of the built vorrel (natively, or vorrel.exe under Wine) on odd names and odd
files: names outside the ANSI code page, devices, pipes, sockets and links, modes and owners,
inputs shared with other readers, runs stopped by signals and the temporaries they leave. The
folder is compared entry by entry afterwards, special files by their kind, without reading them.
Cases that need root or other users are skipped where they cannot be had, and the run says so."""

import argparse
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import time

import vorrel_e2e as e2e

CRLF = e2e.CRLF
OLD = e2e.OLD
NAME_DATA = e2e.NAME_DATA
NAME_TEMPLATE = e2e.NAME_TEMPLATE
NAME_REPORT = e2e.NAME_REPORT
INPUTS = {"data.txt": NAME_DATA, "template.rtf": NAME_TEMPLATE}
ARGUMENTS = ["data.txt", "template.rtf"]
# Users and groups that exist nowhere but in these tests: ids are all the kernel needs.
OWNER, GROUP, MEMBER = 12001, 12002, 12003


def entries(folder):
    """Every entry under folder by its kind: bytes for a file, and for the rest what they are."""
    found = {}
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(parent, name)
            info = os.lstat(path)
            if stat.S_ISLNK(info.st_mode):
                kind = ("link", os.readlink(path))
            elif stat.S_ISDIR(info.st_mode):
                kind = "folder"
            elif stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    kind = f.read()
            elif stat.S_ISFIFO(info.st_mode):
                kind = "fifo"
            elif stat.S_ISSOCK(info.st_mode):
                kind = "socket"
            else:
                kind = ("device", info.st_rdev)
            found[os.path.relpath(path, folder)] = kind
    return found


def expect_entries(folder, expected):
    found = entries(folder)
    for name in sorted(set(found) | set(expected)):
        e2e.check(name in found, f"{name} missing")
        e2e.check(name in expected, f"unexpected {name}: {found[name]!r:.80}")
        e2e.check(found[name] == expected[name], f"{name} is {found[name]!r:.80}, expected {expected[name]!r:.80}")


def put(folder, files):
    for name, content in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)


class Files:
    """The cases of this suite: each gets an empty folder of its own and checks what it left."""

    def __init__(self, suite):
        self.s = suite
        self.v = suite.v
        self.skipped = []

    def case(self, name, action):
        self.s.count += 1
        try:
            folder = os.path.join(self.s.root, "".join(c if c.isalnum() else "_" for c in name))
            os.makedirs(folder)
            action(folder)
        except (e2e.Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired, OSError) as error:
            self.s.failures.append(f"{name}: {error}")

    def run(self, folder, report="report.rtf", arguments=None, user=()):
        self.v.run(folder, (arguments or ARGUMENTS) + [self.v.local(report)], user)

    def temporary(self, name):
        """Whether name is a replacement's temporary on this build."""
        return re.fullmatch(r"~vorrel\d+-\d+\.tmp" if self.v.windows else r"\.~vorrel\d+-\d+\.tmp", name) is not None


def as_root():
    return os.geteuid() == 0


def can_make_devices(root):
    """Whether device nodes can be made here (root, outside a container that forbids them)."""
    probe = os.path.join(root, "probe-device")
    try:
        os.mknod(probe, 0o600 | stat.S_IFCHR, os.stat("/dev/null").st_rdev)
    except OSError:
        return False
    os.remove(probe)
    return True


def name_cases(f):
    """Windows: the names typed reach the file system unchanged, started with exact command lines."""
    v = f.v
    pictures = {"Århus.png": e2e.PNG}
    for name, files, command_line, changes in [
        ("Łodz.rtf is written next to Lodz.rtf, which stays", {**INPUTS, "Lodz.rtf": OLD},
         r"vorrel.exe data.txt template.rtf .\Łodz.rtf", {"Łodz.rtf": NAME_REPORT}),
        ("Ārep.rtf is written as Ārep.rtf", INPUTS, r"vorrel.exe data.txt template.rtf .\Ārep.rtf",
         {"Ārep.rtf": NAME_REPORT}),
        ("日本.rtf is written as 日本.rtf", INPUTS, r"vorrel.exe data.txt template.rtf .\日本.rtf",
         {"日本.rtf": NAME_REPORT}),
        ("inputs named outside the code page are read", {"Łdata.txt": NAME_DATA, "日本.rtf": NAME_TEMPLATE},
         r"vorrel.exe Łdata.txt 日本.rtf .\Ārep.rtf", {"Ārep.rtf": NAME_REPORT}),
        ("a picture path from the data file is taken in the ANSI code page",
         {"data.txt": b"PICTURE:logo:\xc5rhus.png" + CRLF, "template.rtf": e2e.PICTURE_TEMPLATE, **pictures},
         r"vorrel.exe data.txt template.rtf .\report.rtf", {"report.rtf": e2e.PICTURE_REPORT}),
    ]:
        def action(folder, files=files, command_line=command_line, changes=changes):
            put(folder, files)
            v.run_command_line(folder, command_line)
            expect_entries(folder, {**files, **changes})
        f.case(name, action)


def special_file_cases(f):
    """Only regular files are read or replaced: a device, a pipe or a socket is refused, as it stands."""
    v = f.v

    def refused_report(make, kind):
        def action(folder):
            put(folder, INPUTS)
            make(os.path.join(folder, "report.rtf"))
            f.run(folder)
            expect_entries(folder, {**INPUTS, "report.rtf": kind})
        return action

    def unix_socket(path):
        # Bound by its bare name: a socket's whole path may hold only about 100 bytes.
        here = os.getcwd()
        os.chdir(os.path.dirname(path))
        try:
            with socket.socket(socket.AF_UNIX) as server:
                server.bind(os.path.basename(path))
        finally:
            os.chdir(here)

    f.case("a report name that is a pipe is refused", refused_report(os.mkfifo, "fifo"))
    if not v.windows:
        f.case("a report name that is a socket is refused", refused_report(unix_socket, "socket"))
    null = os.stat("/dev/null").st_rdev
    if can_make_devices(f.s.root):
        f.case("a report name that is a copy of /dev/null's node is refused",
               refused_report(lambda path: os.mknod(path, 0o666 | stat.S_IFCHR, null), ("device", null)))
    else:
        f.skipped.append("device nodes (none can be made here)")

    def refused_input(make, name, kind):
        def action(folder):
            put(folder, {n: c for n, c in INPUTS.items() if n != name})
            make(os.path.join(folder, name))
            f.run(folder)
            expect_entries(folder, {**INPUTS, name: kind})
        return action

    f.case("a template that is a pipe gives no report and no wait", refused_input(os.mkfifo, "template.rtf", "fifo"))
    if can_make_devices(f.s.root):
        zero = os.stat("/dev/zero").st_rdev
        f.case("a data file that is a copy of /dev/zero's node gives no report",
               refused_input(lambda path: os.mknod(path, 0o666 | stat.S_IFCHR, zero), "data.txt", ("device", zero)))


def link_cases(f):
    """A symlinked report is written through to its target; the link stays a link."""
    v = f.v

    def through(links, target, real_files):
        def action(folder):
            put(folder, {**INPUTS, **real_files})
            for link, to in links.items():
                os.symlink(to, os.path.join(folder, link))
            f.run(folder)
            expected = {**INPUTS, **real_files, target: NAME_REPORT, **{k: ("link", t) for k, t in links.items()}}
            if os.path.dirname(target):
                expected[os.path.dirname(target)] = "folder"
            expect_entries(folder, expected)
        return action

    f.case("a link to a report beside it replaces the report", through({"report.rtf": "real.rtf"}, "real.rtf",
                                                                      {"real.rtf": OLD}))
    f.case("a link into another folder replaces the report in its own folder",
           through({"report.rtf": os.path.join("out", "real.rtf")}, os.path.join("out", "real.rtf"),
                   {os.path.join("out", "real.rtf"): OLD}))
    f.case("a chain of links is followed to its end",
           through({"report.rtf": "second.rtf", "second.rtf": "real.rtf"}, "real.rtf", {"real.rtf": OLD}))

    def template_link(folder):
        put(folder, {"data.txt": NAME_DATA, "real.rtf": NAME_TEMPLATE})
        os.symlink("real.rtf", os.path.join(folder, "template.rtf"))
        f.run(folder)
        expect_entries(folder, {"data.txt": NAME_DATA, "real.rtf": NAME_TEMPLATE, "template.rtf": ("link", "real.rtf"),
                                "report.rtf": NAME_REPORT})
    f.case("a template that is a link is read through it", template_link)

    def hard_link(folder):
        put(folder, {**INPUTS, "report.rtf": OLD})
        os.link(os.path.join(folder, "report.rtf"), os.path.join(folder, "other.rtf"))
        f.run(folder)
        expect_entries(folder, {**INPUTS, "report.rtf": NAME_REPORT, "other.rtf": OLD})
    f.case("a hard link keeps the old bytes under its other name", hard_link)

    if v.windows:
        # Wine shows a dangling link as no file at all, and real Windows links need privileges.
        return

    def dangling(folder):
        put(folder, INPUTS)
        os.symlink("nowhere.rtf", os.path.join(folder, "report.rtf"))
        f.run(folder)
        expect_entries(folder, {**INPUTS, "report.rtf": ("link", "nowhere.rtf")})
    f.case("a dangling link is refused and nothing is made", dangling)

    if not as_root():
        f.skipped.append("links in a sticky shared folder (not root)")
        return

    def sticky(link_owner, followed):
        def action(folder):
            put(folder, {**INPUTS, "real.rtf": OLD})
            shared = os.path.join(folder, "shared")
            os.makedirs(shared)
            os.chmod(shared, 0o1777)
            link = os.path.join(shared, "report.rtf")
            os.symlink(os.path.join(folder, "real.rtf"), link)
            os.lchown(link, link_owner, link_owner)
            f.run(folder, os.path.join("shared", "report.rtf"))
            expect_entries(folder, {**INPUTS, "real.rtf": NAME_REPORT if followed else OLD, "shared": "folder",
                                    os.path.join("shared", "report.rtf"): ("link", os.path.join(folder, "real.rtf"))})
        return action

    f.case("a link of someone else's in a sticky world-writable folder is refused", sticky(OWNER, False))
    f.case("our own link in a sticky world-writable folder is followed", sticky(0, True))


def mode_of(folder, name):
    info = os.stat(os.path.join(folder, name))
    return stat.S_IMODE(info.st_mode), info.st_uid, info.st_gid


def mode_cases(f):
    """What a replaced report keeps: its mode without set-id bits; as root also its owner and group."""
    v = f.v
    if v.windows:
        return
    user = e2e.unprivileged_user()

    def kept(mode, owner, expected, runner=(), umask=None):
        def action(folder):
            put(folder, INPUTS)
            if mode is not None:
                put(folder, {"report.rtf": OLD})
                os.chmod(os.path.join(folder, "report.rtf"), mode)
                os.chown(os.path.join(folder, "report.rtf"), *owner)
                os.chmod(os.path.join(folder, "report.rtf"), mode)  # chown clears set-id bits
            os.chmod(folder, 0o777)
            prefix = list(runner) + (["sh", "-c", f'umask {umask:03o}; exec "$@"', "sh"] if umask is not None else [])
            f.run(folder, user=prefix)
            e2e.check(mode_of(folder, "report.rtf") == expected, f"report is {mode_of(folder, 'report.rtf')}, "
                                                                 f"expected {expected}")
            expect_entries(folder, {**INPUTS, "report.rtf": NAME_REPORT})
        return action

    me = (os.geteuid(), os.getegid())
    f.case("a private report stays private", kept(0o600, me, (0o600, *me)))
    f.case("a new report gets 0666 less the umask (022)", kept(None, None, (0o644, *me), umask=0o022))
    f.case("a new report gets 0666 less the umask (077)", kept(None, None, (0o600, *me), umask=0o077))
    if not as_root():
        f.skipped.append("owners and groups (not root)")
        return
    f.case("root keeps a user's report owned by the user", kept(0o640, (OWNER, GROUP), (0o640, OWNER, GROUP)))
    f.case("root gives no set-user bit to a report", kept(0o4755, (OWNER, OWNER), (0o755, OWNER, OWNER)))
    member = ["setpriv", f"--reuid={MEMBER}", f"--regid={MEMBER}", f"--groups={GROUP}"]
    if user is None or subprocess.run(member + ["true"], capture_output=True).returncode != 0:
        f.skipped.append("a group member's run (no setpriv)")
        return
    os.chmod(f.s.root, 0o755)
    f.case("a group member's run keeps the owner's group", kept(0o660, (OWNER, GROUP), (0o660, MEMBER, GROUP), member))

    def read_only(folder):
        put(folder, {**INPUTS, "report.rtf": OLD})
        os.chmod(os.path.join(folder, "report.rtf"), 0o444)
        f.run(folder)
        expect_entries(folder, {**INPUTS, "report.rtf": OLD})
    f.case("root leaves a read-only report alone", read_only)


def windows_keep_cases(f):
    """Windows: the replaced report keeps the old one's attributes and access rules."""
    v = f.v
    if not v.windows:
        return

    def holder(folder, *arguments):
        result = subprocess.run(v._launch([v.holder, *arguments]), cwd=folder, capture_output=True,
                                stdin=subprocess.DEVNULL, check=True)
        return result.stdout.strip()

    def attributes(folder):
        put(folder, {**INPUTS, "report.rtf": OLD})
        hidden_system = 0x2 | 0x4
        before = int(holder(folder, "attributes", "report.rtf", "%x" % (hidden_system | 0x20)), 16)
        e2e.check(before & hidden_system == hidden_system, f"attributes not set: {before:x}")
        f.run(folder)
        after = int(holder(folder, "attributes", "report.rtf"), 16)
        e2e.check(after == before, f"attributes {after:x}, were {before:x}")
        expect_entries(folder, {**INPUTS, "report.rtf": NAME_REPORT})
    f.case("a hidden system report stays hidden and system", attributes)

    def rules(folder):
        put(folder, {**INPUTS, "report.rtf": OLD})
        # Wine derives the access rules from the Unix mode: 0600 gives rules no new file gets.
        os.chmod(os.path.join(folder, "report.rtf"), 0o600)
        before = holder(folder, "rules", "report.rtf")
        f.run(folder)
        after = holder(folder, "rules", "report.rtf")
        e2e.check(after == before, f"access rules {after!r}, were {before!r}")
        expect_entries(folder, {**INPUTS, "report.rtf": NAME_REPORT})
    f.case("a report keeps its own access rules", rules)


def sharing_cases(f):
    """Inputs are shared with other readers; the report is held by nobody else when replaced."""
    v = f.v

    def while_held(how, name, written):
        def action(folder):
            put(folder, {**INPUTS, "report.rtf": OLD})
            with v.held(folder, name, how):
                f.run(folder)
            expect_entries(folder, {**INPUTS, "report.rtf": NAME_REPORT if written else OLD})
        return action

    f.case("a template that another program reads is read too", while_held("read", "template.rtf", True))
    f.case("a report that another program reads is left as it was", while_held("read", "report.rtf", False))
    if v.windows:
        f.case("a template that another program has open for writing gives no report",
               while_held("write", "template.rtf", False))

    def at_once(count):
        def action(folder):
            put(folder, INPUTS)
            runs = [subprocess.Popen(v._launch([v.program, *ARGUMENTS, v.local(f"report{i}.rtf")]), cwd=folder,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    for i in range(count)]
            codes = [run.wait(timeout=300) for run in runs]
            e2e.check(codes == [0] * count, f"exit codes {codes}")
            expect_entries(folder, {**INPUTS, **{f"report{i}.rtf": NAME_REPORT for i in range(count)}})
        return action

    f.case("20 runs at once from one template write 20 reports", at_once(20))


def stopped_run(f, folder, size):
    """Starts a run on a template of about size bytes and stops it (SIGSTOP) once its temporary
    shows; the run and the temporary's name, or the run and None when it ended first."""
    v = f.v
    template = rb"{\rtf1 " + b"x" * size + rb" #NAME#}"
    put(folder, {"data.txt": NAME_DATA, "template.rtf": template, "report.rtf": OLD})
    run = subprocess.Popen(v._launch([v.program, *ARGUMENTS, v.local("report.rtf")]), cwd=folder,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while run.poll() is None:
        for name in os.listdir(folder):
            if f.temporary(name):
                os.kill(run.pid, signal.SIGSTOP)
                if os.path.exists(os.path.join(folder, name)):
                    return run, name, template
                os.kill(run.pid, signal.SIGCONT)  # stopped just after the rename: too late
    return run, None, template


def caught(f, folder, action):
    """Runs action(run, temporary, template) on a run stopped while it writes; larger templates
    are tried until one is caught writing."""
    for size in (32, 64, 128):
        run, temporary, template = stopped_run(f, folder, size << 20)
        if temporary is not None:
            return action(run, temporary, template)
        run.wait()
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
    raise e2e.Failure("no run was caught while writing")


def age(folder, name, seconds=120):
    past = time.time() - seconds
    os.utime(os.path.join(folder, name), (past, past))


def signal_cases(f):
    """A run stopped by a signal removes its temporary; one killed outright leaves it, private,
    for the next run to remove."""
    v = f.v
    if not v.windows:
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGXCPU):
            def action(folder, number=number):
                def on_stopped(run, temporary, template):
                    mode = stat.S_IMODE(os.stat(os.path.join(folder, temporary)).st_mode)
                    e2e.check(mode == 0o600, f"the temporary is {mode:o} while it is written")
                    os.kill(run.pid, number)
                    os.kill(run.pid, signal.SIGCONT)
                    e2e.check(run.wait(timeout=60) == -number, f"ended with {run.returncode}, not by the signal")
                    inputs = {"data.txt": NAME_DATA, "template.rtf": template}
                    found = entries(folder)
                    # Stopped in the instant after its rename, the run has written its report.
                    e2e.check(found.get("report.rtf") in (OLD, template.replace(b"#NAME#", b"John")), "damaged report")
                    expect_entries(folder, {**inputs, "report.rtf": found.get("report.rtf")})
                caught(f, folder, on_stopped)
            f.case(f"{signal.Signals(number).name} removes the temporary and ends the run", action)

    def killed(folder):
        def on_stopped(run, temporary, template):
            os.kill(run.pid, signal.SIGKILL)
            run.wait(timeout=60)
            if not v.windows:
                mode = stat.S_IMODE(os.stat(os.path.join(folder, temporary)).st_mode)
                e2e.check(mode == 0o600, f"the killed run's temporary is {mode:o}")
            inputs = {"data.txt": NAME_DATA, "template.rtf": template}
            e2e.check(temporary in os.listdir(folder), "the killed run left no temporary")
            # A fresh one may belong to a run that is still writing: the next run leaves it.
            f.run(folder)
            e2e.check(temporary in os.listdir(folder), "a fresh temporary was removed")
            age(folder, temporary)
            f.run(folder)
            report = template.replace(b"#NAME#", b"John")
            expect_entries(folder, {**inputs, "report.rtf": report})
        caught(f, folder, on_stopped)
    f.case("a killed run's temporary is removed by a later run once it is stale", killed)


def leftover_cases(f):
    """Only stale temporaries of vorrel's own pattern that no live run holds are removed."""
    v = f.v
    prefix = "" if v.windows else "."
    stale = prefix + "~vorrel123-0.tmp"
    fresh = prefix + "~vorrel123-1.tmp"
    held = prefix + "~vorrel123-2.tmp"
    look_alikes = [stale + ".bak", prefix + "~vorrelx-0.tmp", prefix + "~vorrel123.tmp", "~vorrel123-3.tmp.tmp"]
    if not v.windows:
        look_alikes.append("~vorrel123-4.tmp")  # the Windows pattern

    def action(folder):
        others = {name: b"not ours" for name in look_alikes}
        put(folder, {**INPUTS, "report.rtf": OLD, stale: b"left", fresh: b"left", held: b"left", **others})
        os.makedirs(os.path.join(folder, prefix + "~vorrel123-5.tmp"))
        for name in [stale, held, *look_alikes, prefix + "~vorrel123-5.tmp"]:
            age(folder, name)
        with v.held(folder, held):
            f.run(folder)
        expect_entries(folder, {**INPUTS, "report.rtf": NAME_REPORT, fresh: b"left", held: b"left", **others,
                                prefix + "~vorrel123-5.tmp": "folder"})
    f.case("a run removes stale unheld temporaries and nothing else", action)


def check_cases(f, checker):
    """vorrel-check reads through the same seam: the same names, the same files."""
    v = f.v
    if checker is None:
        return
    checker = os.path.abspath(checker)

    if v.windows:
        def wide_names(folder):
            put(folder, {"日本.rtf": NAME_TEMPLATE, "Łdata.txt": NAME_DATA})
            command_line = "vorrel-check.exe 日本.rtf Łdata.txt".encode("utf-8").hex()
            result = subprocess.run(v._launch([v.holder, "run", v.windows_path(checker), command_line]), cwd=folder,
                                    stdin=subprocess.DEVNULL, capture_output=True)
            e2e.check(result.returncode == 0, f"vorrel-check ended with {result.returncode}")
        f.case("vorrel-check reads files named outside the code page", wide_names)
        return

    def pipe(folder):
        os.mkfifo(os.path.join(folder, "template.rtf"))
        result = subprocess.run([checker, "template.rtf"], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=60)
        e2e.check(result.returncode == 2 and b"not a regular file" in result.stderr, f"{result.returncode} {result.stderr}")
    f.case("vorrel-check refuses a template that is a pipe", pipe)


def files_suite(description, name):
    """The options of a files suite (this one, or one that builds on its Files), its case folder
    work/name emptied, its suite and its Files."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--vorrel", required=True)
    parser.add_argument("--holder", required=True)
    parser.add_argument("--checker", help="vorrel-check, for the cases that run it")
    parser.add_argument("--work", required=True, help="a folder for the case folders, emptied first")
    parser.add_argument("--wine", help="run the Windows programs through this wrapper")
    parser.add_argument("--source", help="the project folder, taken as the other end-to-end suites take it")
    options = parser.parse_args()

    root = os.path.join(os.path.abspath(options.work), name)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    suite = e2e.Suite(e2e.Vorrel(options), root)
    return options, root, suite, Files(suite)


def main():
    options, root, suite, f = files_suite(__doc__, "files")
    if f.v.windows:
        name_cases(f)
    for cases in (special_file_cases, link_cases, mode_cases, windows_keep_cases, sharing_cases, signal_cases,
                  leftover_cases):
        cases(f)
    check_cases(f, options.checker)
    for what in f.skipped:
        print("skipped:", what)
    return suite.finish(root)


if __name__ == "__main__":
    sys.exit(main())
